/*
 * Fades the toolbar and page overlays through one opacity effect and animation each, and the
 * toolbar's band through a separate animation. Typing, mouse moves, the enabled switch and the
 * sprint lock all end in setHidden(), which starts the fades, updates the band and emits the
 * change. The sprint lock outranks the rest: while it holds, mouse moves are ignored and disabling
 * the fading does not bring the controls back. Nothing hides before attach() has supplied a
 * window.
 */
#include "app/window/TitlebarStyler.h"

#include "app/toolbar/EditorToolbar.h"
#include "app/window/TypingWatch.h"
#include "sessions/WritingStarted.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QWindow>

namespace bw {

TitlebarStyler::TitlebarStyler(QObject* parent)
    : QObject(parent)
{
    // The watch is shared, so moves in other windows arrive here too; handleMouseMoved() filters
    // them by window handle.
    TypingWatch& watch = TypingWatch::shared();
    connect(&watch, &TypingWatch::typed, this, &TitlebarStyler::postWritingStarted);
    connect(&watch, &TypingWatch::mouseMoved, this, &TitlebarStyler::handleMouseMoved);
}

void TitlebarStyler::attach(QMainWindow* window, EditorToolbar* toolbar, const QList<QWidget*>& overlays)
{
    if (window == m_window)
        return;
    m_window = window;
    m_toolbar = toolbar;
    window->setMouseTracking(true);
    window->installEventFilter(this);
    m_faders.clear();
    m_faders.append(makeFader(toolbar));
    for (QWidget* overlay : overlays)
        m_faders.append(makeFader(overlay));
    m_bandAnimation = new QPropertyAnimation(toolbar, "bandOpacity", this);
    m_bandAnimation->setDuration(m_fadeMilliseconds);
    toolbar->setBandOpacity(0);
    m_wantsFullScreen = window->isFullScreen();
    matchTitlebarToPage();
}

// The widget owns the effect and the effect owns the animation, so both raw pointers die with the
// widget. That is why the loops check the fader's widget first. A new fader starts at the opacity
// that matches the current hidden state.
TitlebarStyler::Fader TitlebarStyler::makeFader(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(m_isHidden ? 0 : 1);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(m_fadeMilliseconds);
    return {widget, effect, animation};
}

void TitlebarStyler::postWritingStarted() const
{
    // Typing in a field is not writing; a key on a button or a list is.
    if (!TypingWatch::isFieldEditor(QApplication::focusWidget()))
        WritingStarted::shared().post();
}

void TitlebarStyler::handleTyping()
{
    if (m_isEnabled)
        setHidden(true);
}

void TitlebarStyler::setFadeDuration(std::chrono::milliseconds duration)
{
    m_fadeMilliseconds = int(duration.count());
    for (const Fader& fader : std::as_const(m_faders)) {
        if (fader.widget)
            fader.animation->setDuration(m_fadeMilliseconds);
    }
    if (m_bandAnimation)
        m_bandAnimation->setDuration(m_fadeMilliseconds);
}

void TitlebarStyler::handleMouseMoved(QWindow* window, QPointF position)
{
    if (!m_window || window != m_window->windowHandle())
        return;
    if (m_isSprintLocked)
        return;
    updatePointerOverTitlebar(position);
    if (m_isHidden)
        setHidden(false);
}

void TitlebarStyler::updatePointerOverTitlebar(QPointF position)
{
    const QWidget* content = m_window->centralWidget();
    // Anything above the central widget counts as the title bar: with its top at 52, a y of 30 is
    // over it and 52 is not.
    const bool over = content && position.y() < content->geometry().top();
    if (over == m_isPointerOverTitlebar)
        return;
    m_isPointerOverTitlebar = over;
    updateHoverGlass();
}

void TitlebarStyler::updateHoverGlass()
{
    if (!m_toolbar)
        return;
    const qreal target = m_isPointerOverTitlebar && !m_isHidden ? 1 : 0;
    // Matching opacity alone is not enough to stop here: an animation just started towards 1 may
    // still read 0 when the target returns to 0, and has to be turned round.
    if (qFuzzyCompare(m_toolbar->bandOpacity(), target) && m_bandAnimation->state() != QAbstractAnimation::Running)
        return;
    m_bandAnimation->stop();
    m_bandAnimation->setStartValue(m_toolbar->bandOpacity());
    m_bandAnimation->setEndValue(target);
    m_bandAnimation->start();
}

void TitlebarStyler::setHidden(bool hidden)
{
    if (hidden == m_isHidden || !m_window)
        return;
    m_isHidden = hidden;
    for (const Fader& fader : std::as_const(m_faders)) {
        if (!fader.widget)
            continue;
        fader.animation->stop();
        // Starting from the present opacity lets a fade reverse midway without a jump.
        fader.animation->setStartValue(fader.effect->opacity());
        fader.animation->setEndValue(hidden ? 0.0 : 1.0);
        fader.animation->start();
        // A faded control takes no clicks; the toolbar stays reachable, as a move shows it.
        if (fader.widget != m_toolbar)
            fader.widget->setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
    }
    // The band's target depends on m_isHidden, so this has to follow its change.
    updateHoverGlass();
    emit hiddenChanged(hidden);
}

void TitlebarStyler::setPageColor(const QColor& color)
{
    if (color == m_pageColor)
        return;
    m_pageColor = color;
    matchTitlebarToPage();
}

void TitlebarStyler::setEnabled(bool enabled)
{
    if (enabled == m_isEnabled)
        return;
    m_isEnabled = enabled;
    // Enabling leaves the controls as they are until the next typing; disabling shows them at once
    // unless a sprint holds them.
    if (!enabled && !m_isSprintLocked)
        setHidden(false);
}

void TitlebarStyler::setSprintLocked(bool locked)
{
    if (locked == m_isSprintLocked)
        return;
    m_isSprintLocked = locked;
    // The lock hides the controls even with fading disabled, and its release shows them.
    setHidden(locked);
}

void TitlebarStyler::matchTitlebarToPage()
{
    // Outside full screen an invalid colour is passed in place of the page colour.
    if (m_toolbar)
        m_toolbar->setPageFill(m_wantsFullScreen ? m_pageColor : QColor());
}

bool TitlebarStyler::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a window being destroyed still sends events (its children leaving), and it is
    // no longer a QMainWindow that the pointer may be read as.
    if (event->type() == QEvent::WindowStateChange && watched == m_window) {
        m_wantsFullScreen = m_window->isFullScreen();
        matchTitlebarToPage();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bw
