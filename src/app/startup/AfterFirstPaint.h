#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace bw {

// Runs a function once, on the event loop's turn after the first widget paint since it was made,
// so that the painted frame is on its way to the screen first; when nothing paints within the
// longest wait, it runs then.
class AfterFirstPaint : public QObject {
    Q_OBJECT

public:
    AfterFirstPaint(std::chrono::milliseconds longestWait, std::function<void()> then, QObject* parent = nullptr);
    ~AfterFirstPaint() override;

    bool isPending() const { return bool(m_then); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    std::function<void()> m_then;
    QTimer m_longestWait;
};

} // namespace bw
