/*
 * Builds the timer's popup and keeps it in step with the WritingTimer, which holds the state.
 * Typing in the fields and clicking the buttons change the timer; its `changed` signal runs
 * refresh, which rewrites fields, titles and enabled states from it. Keys that would edit text
 * close the popup and are passed on to the text view, so the writer can simply go on typing. The
 * timer is held by reference, also in the field callbacks, and must outlive the popup.
 */
#include "sessions/TimerPopover.h"

#include "platform/Font.h"
#include "sessions/PresetButton.h"
#include "sessions/TimeField.h"
#include "sessions/WritingTimer.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace bw {

namespace {

constexpr int labelWidth = 76;
// A click leaves the focus where it was, so the writer's next keys still go on to the text: a
// clicked button would take a space as another click, and Cancel, disabling itself, would pass
// its focus on to the hours field.
constexpr Qt::FocusPolicy clickedButtonFocus = Qt::TabFocus;

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(Font::system(11));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton* controlButton(const QString& title)
{
    auto* button = new QPushButton(title);
    const int bezel = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    // A fixed width keeps the row still when the main button's title changes between Start and
    // Pause.
    button->setFixedWidth(labelWidth + 2 * bezel);
    // An auto-default button would take Return for itself; this way Return on a focused Cancel
    // reaches keyPressEvent and presses the main button.
    button->setAutoDefault(false);
    button->setFocusPolicy(clickedButtonFocus);
    return button;
}

// Keys that change the text, as the writer would go on typing; Return belongs to the main button.
bool types(const QKeyEvent& event)
{
    // Key combinations with Control or Meta are commands, not typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // The text of these two keys is a control character, which the printable test below would
    // reject.
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    // A letter or a space passes; Tab and Escape carry unprintable text and keep their usual
    // effect in the popup.
    return !event.text().isEmpty() && event.text().front().isPrint();
}

} // namespace

TimerPopover::TimerPopover(WritingTimer& timer, QWidget* textView, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_timer(timer)
    , m_textView(textView)
    , m_hours(new TimeField(WritingTimer::hoursLimit, [&timer](int hours) { timer.setEnteredHours(hours); }))
    , m_minutes(new TimeField(WritingTimer::minutesLimit, [&timer](int minutes) { timer.setEnteredMinutes(minutes); }))
    , m_cancel(controlButton(tr("Cancel")))
    , m_main(controlButton(tr("Start")))
{
    setFixedWidth(fixedWidth);

    auto* clock = new QGridLayout;
    clock->setHorizontalSpacing(6);
    clock->setVerticalSpacing(0);
    clock->setContentsMargins(0, 16, 0, 14);
    auto* colon = new QLabel(QStringLiteral(":"));
    colon->setFont(TimeField::clockFont());
    clock->addWidget(m_hours, 0, 0);
    clock->addWidget(colon, 0, 1);
    clock->addWidget(m_minutes, 0, 2);
    clock->addWidget(caption(QStringLiteral("HH")), 1, 0);
    clock->addWidget(caption(QStringLiteral(":")), 1, 1);
    clock->addWidget(caption(QStringLiteral("MM")), 1, 2);
    auto* clockRow = new QHBoxLayout;
    clockRow->addStretch();
    clockRow->addLayout(clock);
    clockRow->addStretch();

    m_main->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 16);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_main);
    buttons->addStretch();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_timer.cancel(); });
    connect(m_main, &QPushButton::clicked, this, &TimerPopover::pressMain);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(24);
    presetRow->setContentsMargins(0, 16, 0, 16);
    presetRow->addStretch();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        auto* button = new PresetButton(presets[i]);
        button->setFocusPolicy(clickedButtonFocus);
        // `minutes` is copied for each button, as the loop index is gone by the time of a click.
        // Choosing a preset leaves the popup open.
        connect(button, &PresetButton::clicked, this, [this, minutes = presets[i]] { m_timer.set(minutes); });
        presetRow->addWidget(button);
        m_presets[i] = button;
    }
    presetRow->addStretch();

    // The widgets were made without a parent; adding their layouts to this one, which is set on
    // the popup, hands them over to it.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(clockRow);
    column->addLayout(buttons);
    column->addWidget(divider);
    column->addLayout(presetRow);

    // Connected after the loop above, because refresh uses each entry of `m_presets`.
    connect(&m_timer, &WritingTimer::changed, this, &TimerPopover::refresh);
    refresh();
}

// Gives null when no preset has that length.
PresetButton* TimerPopover::presetButton(int minutes) const
{
    for (PresetButton* button : m_presets) {
        if (button->minutes() == minutes)
            return button;
    }
    return nullptr;
}

void TimerPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    // No field starts focused: the first key press must not land in the hours by surprise.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, once showing has finished and Qt has had its chance to give a
        // child the focus. With `this` as context the call is dropped if the popup is destroyed
        // first.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    });
}

void TimerPopover::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is allowed; Return with Shift or
    // another modifier does not press the button.
    if (returnKey && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (m_main->isEnabled())
            m_main->click();
        // Taken even when the main button is disabled, so that Return then does nothing at all.
        event->accept();
        return;
    }
    // A focused field or button gets the key first; what arrives here was not used by it, or
    // nothing had the focus.
    if (m_textView && types(*event)) {
        passToText(*event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimerPopover::passToText(const QKeyEvent& event)
{
    QWidget* target = m_textView;
    // An open popup receives the keyboard input, so it has to close before the text view can take
    // over. The target was copied first, and nothing after this touches a member.
    close();
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    // A fresh event with the same content, since the original belongs to its delivery to the
    // popup. It can live on the stack because sendEvent returns only after the target has handled
    // it.
    QKeyEvent typed(
        event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(), ushort(event.count()));
    QApplication::sendEvent(target, &typed);
}

// Rewriting the fields here does not store anything back: TimeField listens to `textEdited`, which
// `setText` does not emit.
void TimerPopover::refresh()
{
    const bool idle = m_timer.state() == WritingTimer::State::idle;
    if (idle) {
        m_hours->showValue(m_timer.enteredHours());
        m_minutes->showValue(m_timer.enteredMinutes());
    } else {
        const QString shown = m_timer.displayText();
        // The two fields take the ends of the text and the colon label stands for the middle:
        // "01:25" shows as 01 and 25.
        m_hours->showText(shown.left(2));
        m_minutes->showText(shown.right(2));
    }
    m_cancel->setEnabled(m_timer.canCancel());
    m_main->setEnabled(m_timer.canStart());
    // Paused reads Start as well, matching pressMain, which pauses only a running timer.
    m_main->setText(m_timer.state() == WritingTimer::State::running ? tr("Pause") : tr("Start"));
    for (PresetButton* button : m_presets)
        button->setEnabled(idle);
}

void TimerPopover::pressMain()
{
    if (m_timer.state() == WritingTimer::State::running) {
        m_timer.pause();
        return;
    }
    // Starting closes the popup and returns the writer to the text, while pausing above leaves it
    // open.
    m_timer.start();
    close();
}

} // namespace bw
