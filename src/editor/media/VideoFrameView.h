#pragma once

#include <QImage>
#include <QWidget>

namespace bw {

// The frames of a video, painted by the widget itself, scaled to fit with their aspect kept, on
// black. A native video window would not be clipped by the text view's viewport, would force
// native windows up to the window, and would not show in grabs or on the offscreen platform.
class VideoFrameView final : public QWidget {
    Q_OBJECT

public:
    explicit VideoFrameView(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    const QImage& frame() const { return m_frame; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_frame;
};

} // namespace bw
