#pragma once

#include "text/AttributedText.h"

#include <QTextDocument>
#include <QWidget>

namespace bw {

// The small window that shows a footnote's note or a comment thread beside the text. It never
// takes the focus, and a press anywhere outside it closes it: it watches the application's
// presses only while it is shown.
class BubbleWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal maximumTextWidth = 320;
    static constexpr int horizontalMargin = 12;
    static constexpr int verticalMargin = 10;

    explicit BubbleWindow(const AttributedText& text, QWidget* parent = nullptr);
    ~BubbleWindow() override;

    // The text's own width plus 4, at most maximumTextWidth.
    qreal textWidth() const { return m_textWidth; }
    QString plainText() const { return m_document.toPlainText(); }
    // Shown above the anchor (global coordinates), or below it when there is no room above.
    void showBeside(const QRect& anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTextDocument m_document;
    qreal m_textWidth = 0;
};

} // namespace bw
