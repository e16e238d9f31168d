/*
 * Keeps the latest video frame and paints it centred on black, reporting left clicks through
 * clicked(). setFrame() just stores and schedules, so several frames set before the next paint
 * show as the last one.
 */
#include "editor/media/VideoFrameView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace bw {

VideoFrameView::VideoFrameView(QWidget* parent)
    : QWidget(parent)
{
    // Holds because paintEvent fills the whole widget first, even without a frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void VideoFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    QSizeF size = m_frame.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    // A 1920x1080 frame in an 800x600 widget scales to 800x450 and starts at (0, 75).
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

void VideoFrameView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    emit clicked();
}

void VideoFrameView::keyPressEvent(QKeyEvent* event)
{
    // Only a full-screen window has the keyboard: Escape leaves it.
    if (isWindow() && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace bw
