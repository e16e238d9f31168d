/*
 * Plays an animated picture from bytes the view holds itself. The constructor reads the header and
 * starts the movie only if the frames fit the limit; each new frame then asks for a repaint, and
 * painting draws the current frame centred.
 */
#include "editor/media/AnimatedPictureView.h"

#include "rendering/PictureDecoder.h"

#include <QMovie>
#include <QPainter>

namespace bw {

AnimatedPictureView::AnimatedPictureView(const QByteArray& bytes, QWidget* parent)
    : QWidget(parent)
    , m_bytes(bytes)
    , m_buffer(&m_bytes)
{
    const auto header = PictureDecoder::header(m_bytes);
    if (!header || !PictureDecoder::fitsAllocationLimit(header->pixels))
        return;
    m_buffer.open(QIODevice::ReadOnly);
    m_movie = new QMovie(&m_buffer, header->format, this);
    m_movie->setCacheMode(QMovie::CacheNone);
    connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    m_movie->start();
}

bool AnimatedPictureView::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void AnimatedPictureView::paintEvent(QPaintEvent*)
{
    // Without a movie the view stays empty, as after a refused header.
    if (!m_movie)
        return;
    const QImage frame = m_movie->currentImage();
    if (frame.isNull())
        return;
    QSizeF size = frame.size();
    // A 200 by 100 frame in a 100 by 100 view becomes 100 by 50, with 25 left above and below.
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

} // namespace bw
