/*
 * Copies attributed text into a QTextDocument, sizes a frameless window to it once, and paints it
 * by hand. The size is fixed in the constructor, so showBeside() can place the window before it is
 * shown. While shown it filters the whole application's events to notice presses outside, and
 * closing also deletes it.
 */
#include "editor/popups/BubbleWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

void fill(QTextDocument& document, const AttributedText& text)
{
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    // Carries over just the font and text colour of each run; other attributes are dropped.
    text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& attributes, TextRange run) {
        QTextCharFormat format;
        if (attributes.font)
            format.setFont(*attributes.font);
        if (attributes.foregroundColor)
            format.setForeground(*attributes.foregroundColor);
        cursor.insertText(text.string().mid(run.location, run.length), format);
    });
}

} // namespace

BubbleWindow::BubbleWindow(const AttributedText& text, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    fill(m_document, text);
    // No wrapping at first, so that idealWidth() gives the natural width. The final width must be
    // set before the height is read, since wrapping changes it.
    m_document.setTextWidth(-1);
    // An ideal width of 100.2 gives 101 + 4 = 105, and 400 is cut to 320.
    m_textWidth = std::min(std::ceil(m_document.idealWidth()) + 4, maximumTextWidth);
    m_document.setTextWidth(m_textWidth);
    const int height = int(std::ceil(m_document.size().height()));
    setFixedSize(int(m_textWidth) + 2 * horizontalMargin, height + 2 * verticalMargin);
}

BubbleWindow::~BubbleWindow()
{
    // Destroying a shown bubble does not reach this class's hideEvent, so the filter is removed
    // here as well.
    qApp->removeEventFilter(this);
}

void BubbleWindow::showBeside(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    // With no screen under the anchor, a large area around it stands in, so the clamp still has
    // bounds.
    const QRect room = screen ? screen->availableGeometry() : QRect(anchor.topLeft() - QPoint(2000, 2000), QSize(4000, 4000));
    // Centred on the anchor but kept on the screen: centre 1900 and width 200 ask for 1800, which
    // a screen spanning 0 to 1919 limits to 1719.
    const int x = std::clamp(anchor.center().x() - width() / 2, room.left(), std::max(room.left(), room.right() - width()));
    const int above = anchor.top() - height();
    move(x, above >= room.top() ? above : anchor.bottom() + 1);
    show();
}

bool BubbleWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The filter sees presses for every object, so the global position also settles those not
        // addressed to the bubble itself.
        const bool inside = watched == this || geometry().contains(press->globalPosition().toPoint());
        if (!inside)
            close();
    }
    // The press is not swallowed: it closes the bubble and still reaches what was clicked.
    return QWidget::eventFilter(watched, event);
}

void BubbleWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // One pixel less each way, or the right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.translate(horizontalMargin, verticalMargin);
    m_document.drawContents(&painter);
}

void BubbleWindow::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void BubbleWindow::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

} // namespace bw
