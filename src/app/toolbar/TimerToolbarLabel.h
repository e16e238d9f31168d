#pragma once

#include <QObject>

class QToolButton;

namespace bw {

class WritingTimer;

// Keeps the Timer item's icon and help text on the timer: the clock while it is idle, the
// shrinking wedge while it runs or is paused.
class TimerToolbarLabel final : public QObject {
    Q_OBJECT

public:
    TimerToolbarLabel(QToolButton& button, WritingTimer& timer);

    void refresh();

protected:
    // The icon is drawn in the button's text colour: a new palette redraws it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton& m_button;
    WritingTimer& m_timer;
};

} // namespace bw
