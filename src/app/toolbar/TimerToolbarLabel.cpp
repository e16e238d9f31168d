/*
 * Puts a timer's state on a tool button. Changes of the timer and of the button's palette both end
 * in refresh(), which reads everything afresh, so no copy of the state is kept that could go
 * stale.
 */
#include "app/toolbar/TimerToolbarLabel.h"

#include "app/toolbar/CountdownIcon.h"
#include "sessions/WritingTimer.h"

#include <QEvent>
#include <QToolButton>

namespace bw {

TimerToolbarLabel::TimerToolbarLabel(QToolButton& button, WritingTimer& timer)
    : QObject(&button)
    , m_button(button)
    , m_timer(timer)
{
    m_button.setText(tr("Timer"));
    m_button.setAccessibleName(tr("Timer"));
    connect(&m_timer, &WritingTimer::changed, this, &TimerToolbarLabel::refresh);
    m_button.installEventFilter(this);
    // `changed` tells only of later changes; without this call the button would start with no
    // icon.
    refresh();
}

bool TimerToolbarLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_button && event->type() == QEvent::PaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void TimerToolbarLabel::refresh()
{
    const QColor tint = m_button.palette().color(QPalette::ButtonText);
    const bool idle = m_timer.state() == WritingTimer::State::idle;
    m_button.setIcon(idle ? CountdownIcon::clock(tint) : CountdownIcon::wedgeIcon(m_timer.fractionRemaining(), tint));
    m_button.setToolTip(idle ? tr("Start a timer") : tr("Stop a timer"));
}

} // namespace bw
