#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QWidget>

class QMovie;

namespace bw {

// An animated picture playing over its placement, scaled to fit the view with its aspect kept.
// Bytes that cannot be decoded, or whose frames would pass the picture store's allocation limit,
// show nothing.
class AnimatedPictureView final : public QWidget {
    Q_OBJECT

public:
    AnimatedPictureView(const QByteArray& bytes, QWidget* parent);

    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QMovie* m_movie = nullptr;
};

} // namespace bw
