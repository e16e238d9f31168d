#pragma once

#include "document/markdown/MarkdownDocument.h"
#include "editor/coordinator/DocumentBinding.h"

#include "text/TextRange.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace bw {

class DocumentEngine;
class MarkdownEditorView;
class MarkdownTextView;
class StylingStores;

// One window showing the editor for a file, with the keys the end-to-end checks drive: Ctrl+S
// saves the text, F12 prints the view's state as one JSON line (with where pictures, code blocks,
// rules, page markers and the drawn caret stand, in window pixels), F11 grabs the window from the
// screen. The full editor writes each change to the window's document, which Ctrl+S saves; the
// bare text view is saved from its own text.
class HarnessWindow : public QWidget, private DocumentBinding {
    Q_OBJECT

public:
    struct Options {
        QString file;
        QString grabPath;
        bool bare = false;
        bool blinks = true;
        bool screenplay = false;
        bool showsMarkdown = false;
        bool typewriter = false;
        bool focus = false;
        bool locksEarlier = false;
        bool blocksPaste = false;
    };

    explicit HarnessWindow(const Options& options);
    ~HarnessWindow() override;

    // Empty when it loaded; otherwise why not.
    QString load();
    bool save();
    QString stateJson() const;
    bool grab() const;

private:
    const MarkdownDocument& document() const override { return m_document; }
    void write(const MarkdownDocument& document) override { m_document = document; }
    void showEditor();
    QRectF inWindow(const QRectF& canvasRect) const;
    QJsonObject drawingJson() const;
    QString savedText() const;
    // Each live media view: its key, its frame in the window and a player's position (ms).
    QJsonArray liveViewsJson() const;
    // The ranges' rectangles in window coordinates, as [x, y, width, height].
    QJsonArray windowRects(const std::vector<TextRange>& ranges) const;

    Options m_options;
    MarkdownDocument m_document;
    std::unique_ptr<StylingStores> m_stores;
    std::unique_ptr<DocumentEngine> m_bareEngine;
    MarkdownEditorView* m_editor = nullptr;
    MarkdownTextView* m_view = nullptr;
};

} // namespace bw
