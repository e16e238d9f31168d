/*
 * Shows a rendered document in a scroll area and lays it out piece by piece. prepare() reads the
 * text and calls render(), which builds the rendering or gives the existing one a new width, puts
 * a fresh page widget over it and starts the slice timer. Each shot of that timer runs
 * layOutMore() until no layout is left. Resizes go through a second timer and end in render() too,
 * while image() and picture() paint the same rendering into a bitmap.
 */
#include "quicklook/preview/PreviewWindow.h"

#include "export/DocumentRenderer.h"
#include "layout/TextLayout.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "quicklook/QuickLookSupport.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// The document view inside the scroll area: it draws the part of the rendering asked for.
class RenderedPage : public QWidget {
public:
    explicit RenderedPage(const RenderedDocument& rendering)
        : m_rendering(rendering)
    {
        // Qt then skips erasing the widget before a paint, so the rendering has to cover the whole
        // rectangle it is given.
        setAttribute(Qt::WA_OpaquePaintEvent);
        fitRendering();
    }

    // The height changes as slices are laid out, so layOutMore() calls this again after each one.
    void fitRendering() { resize(int(std::ceil(m_rendering.width())), int(m_rendering.height())); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_rendering.paint(painter, event->rect());
    }

private:
    // Borrowed from the window. Once its rendering is gone, the page must be replaced before the
    // event loop can paint it, as prepare() does by calling render() after its reset.
    const RenderedDocument& m_rendering;
};

} // namespace

PreviewWindow::PreviewWindow(QWidget* parent)
    : QScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &PreviewWindow::followViewportWidth);
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &PreviewWindow::layOutMore);
    connect(&SystemAppearance::Watcher::shared(), &SystemAppearance::Watcher::isDarkChanged, this, [this] {
        // m_dark is an optional: this asks whether an appearance was fixed, not whether it is
        // dark. A fixed one ignores the desktop's change.
        if (!m_dark && m_rendering) {
            m_rendering->restyle(currentTheme());
            render(m_renderedWidth);
        }
    });
}

// Defined here because the unique pointers need the complete types that the header only declares.
PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::setDarkAppearance(std::optional<bool> dark)
{
    // Only stores the choice, without restyling a document already shown, so it belongs before
    // prepare().
    m_dark = dark;
}

bool PreviewWindow::isDark() const
{
    return m_dark.value_or(SystemAppearance::Watcher::shared().isDark());
}

MarkdownTheme PreviewWindow::currentTheme() const
{
    // Needs the settings store that prepare() creates.
    const MarkdownTheme theme = QuickLookSupport::theme(isDark(), *m_settings);
    return QuickLookSupport::isScreenplay(m_path) ? theme.forScreenplay() : theme;
}

bool PreviewWindow::prepare(const QString& path, QString& error, std::optional<qint64> headBytes)
{
    m_settings = QuickLookSupport::adoptedSettings();
    const QuickLookSupport::Text read = QuickLookSupport::text(path, headBytes);
    // A failed read returns before the path, text or rendering change, so a document already shown
    // stays.
    if (!read.error.isEmpty()) {
        error = read.error;
        return false;
    }
    m_path = path;
    m_text = read.text;
    m_readHeadOnly = read.isHead;
    // Without this reset, render() would only give the old document a new width.
    m_rendering.reset();
    render(std::max<qreal>(viewport()->width(), preferredWidth));
    return true;
}

void PreviewWindow::render(qreal width)
{
    m_renderedWidth = width;
    // Read before the page is replaced, because the new widget starts at the top.
    const int scrollY = verticalScrollBar()->value();
    if (!m_rendering) {
        RenderedDocument::Options options;
        options.documentURL = QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath());
        options.width = width;
        options.screenplay = QuickLookSupport::isScreenplay(m_path);
        options.deferredLayout = true;
        m_rendering = std::make_unique<RenderedDocument>(m_text, currentTheme(), options);
        m_rendering->setSliceClock(m_sliceClock);
        m_anchor.reset();
    } else {
        const QPointF inset = m_rendering->textContainerInset();
        // Must precede setWidth(), as the scroll position only matches the old layout. Scrolled to
        // 500 with an inset of 20, the character at layout height 480 becomes the anchor.
        m_anchor = m_rendering->layout().characterIndexAt(QPointF(0, scrollY - inset.y()));
        m_rendering->setWidth(width);
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_rendering->theme().backgroundColor);
    setPalette(colours);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // The old page goes with the scroll area's own deletion of it.
    setWidget(new RenderedPage(*m_rendering));
    // Restored first so that the visible rectangle passed on is near the place being read; the
    // anchor then corrects it for the new layout.
    verticalScrollBar()->setValue(scrollY);
    m_rendering->setVisibleRect(visibleRect());
    keepAnchorInView();
    m_sliceTimer.start();
    emit rendered(width);
}

void PreviewWindow::setSliceClock(SteadyClock clock)
{
    m_sliceClock = std::move(clock);
    if (m_rendering)
        m_rendering->setSliceClock(m_sliceClock);
}

QRectF PreviewWindow::visibleRect() const
{
    return {0, qreal(verticalScrollBar()->value()), qreal(viewport()->width()), qreal(viewport()->height())};
}

void PreviewWindow::keepAnchorInView()
{
    if (!m_anchor)
        return;
    const qreal top = m_rendering->layout().lineFragment(*m_anchor).rect.top() + m_rendering->textContainerInset().y();
    verticalScrollBar()->setValue(int(std::round(top)));
    // Read back because the scroll bar clamps to its range: asked for 5200 when the range ends at
    // 5000, it stores 5000. Comparing with the requested value would make layOutMore() take the
    // clamping for the reader's scrolling.
    m_anchoredScroll = verticalScrollBar()->value();
}

void PreviewWindow::layOutMore()
{
    if (!m_rendering)
        return;
    m_rendering->setVisibleRect(visibleRect());
    const bool more = m_rendering->layOutSlice(sliceMilliseconds);
    // The page grows before the anchor is applied, since the scroll bar's range follows the page's
    // size.
    static_cast<RenderedPage*>(widget())->fitRendering();
    // Once the reader scrolls, the view is theirs.
    if (m_anchor && verticalScrollBar()->value() != m_anchoredScroll)
        m_anchor.reset();
    keepAnchorInView();
    if (more)
        m_sliceTimer.start();
    else
        m_anchor.reset();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    m_layoutTimer.start();
}

void PreviewWindow::followViewportWidth()
{
    const qreal width = viewport()->width();
    // A change of one pixel or less is ignored: from 820, a width of 821 keeps the layout and 822
    // renders again.
    if (m_rendering && width > minimumWidth && std::abs(width - m_renderedWidth) > 1)
        render(width);
}

QImage PreviewWindow::image(int maxHeight) const
{
    if (!m_rendering || maxHeight <= 0)
        return {};
    m_rendering->layOutDownTo(maxHeight);
    // A document that ends above the limit is drawn whole, at its real height.
    if (m_rendering->height() <= maxHeight)
        m_rendering->finishLayout();
    const int height = std::min(int(m_rendering->height()), maxHeight);
    QImage image(int(std::ceil(m_rendering->width())), height, QImage::Format_RGB32);
    image.fill(m_rendering->theme().backgroundColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_rendering->paint(painter, image.rect());
    return image;
}

QImage PreviewWindow::picture(const QString& path, qreal width, QString& error, int maxHeight)
{
    // Hidden markup (long link targets, comments) can make a head fill less than its usual height.
    for (qint64 head = pictureHeadBytes;; head *= 4) {
        if (!prepare(path, error, head))
            return {};
        // prepare() renders at no less than the preferred width, so the width asked for is set
        // here.
        render(width);
        QImage top = image(maxHeight);
        // Heads grow from 128 KiB to 512 KiB, then 2 MiB, until the picture is full or the whole
        // file was read, which ends the loop for a short document. A maxHeight of zero or less
        // returns a null image on the first pass.
        if (top.height() >= maxHeight || !m_readHeadOnly)
            return top;
    }
}

} // namespace bw
