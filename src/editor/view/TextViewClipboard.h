#pragma once

#include "engine/EditKind.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace bw {

class MarkdownTextView;

// The text view's clipboard: cut, copy, the pastes, the primary selection and media pasted at the
// selection. A writing sprint may block every paste.
class TextViewClipboard {
public:
    explicit TextViewClipboard(MarkdownTextView& view);

    bool isPasteBlocked() const { return m_pasteBlocked; }
    void setPasteBlocked(bool blocked) { m_pasteBlocked = blocked; }

    void cut();
    void copy();
    void paste();
    void pastePlainText();
    void deleteSelection();
    // The middle button's paste: the primary selection at the point.
    void pasteSelectionAt(QPointF viewportPoint);
    void publishPrimarySelection() const;
    std::unique_ptr<QMimeData> selectionMimeData() const;
    bool insertImage(const QMimeData& data, std::optional<qsizetype> location);
    // Nothing when the text is empty.
    void insertPlain(const QString& pasted, TextRange range, EditKind kind);

    // The last cut, when it kept a span's markers among the pieces it took.
    struct CutAround {
        // What went to the clipboard: the selection, with the kept markers in it.
        QString cut;
        // The kept markers in the text after the cut, and their text.
        TextRange kept;
        QString keptText;
        // The insertions that give the text as it was before the cut.
        std::vector<TextReplacement> pieces;
    };

private:
    bool pasteAroundKeptMarkers(const QString& pasted, TextRange range);
    bool pasteWithMedia(const QMimeData& data);
    // The copied text, with the media its links name.
    std::unique_ptr<QMimeData> mimeData(const QString& copied) const;

    MarkdownTextView& m_view;
    bool m_pasteBlocked = false;
    std::optional<CutAround> m_cutAround;
};

} // namespace bw
