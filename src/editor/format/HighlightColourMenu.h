#pragma once

#include "document/HighlightColour.h"

#include <QPointer>
#include <QToolButton>

class QActionGroup;

namespace bw {

class EditorController;

// The popover's highlight-colour chooser: a dot in the colour at the caret (else the pen's) whose
// menu lists the six colours and marks that one; choosing an entry sets the highlight colour.
class HighlightColourMenu final : public QToolButton {
    Q_OBJECT

public:
    explicit HighlightColourMenu(EditorController* editor, QWidget* parent = nullptr);

    // The colour marked: the highlight's at the caret, else the pen's.
    MarkdownExtensions::HighlightColour current() const;

    // One fixed colour per highlight colour, for the dot and the swatches.
    static QColor colour(MarkdownExtensions::HighlightColour colour);
    // A 12-point dot of the colour, inset by 1 point.
    static QPixmap swatch(MarkdownExtensions::HighlightColour colour, qreal devicePixelRatio = 1);
    static QString name(MarkdownExtensions::HighlightColour colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    QPointer<EditorController> m_editor;
    QActionGroup* m_entries = nullptr;
    bool m_hovered = false;
};

} // namespace bw
