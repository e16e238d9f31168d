#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class QPushButton;

namespace bw {

class PresetButton;
class TimeField;
class WritingTimer;

// The panel in which the writer sets and runs the writing timer: a clock of hours and minutes that
// takes typing while the timer is idle and shows the countdown otherwise, Cancel and Start/Pause,
// and three preset lengths. It keeps no state of its own: reopened, it shows the timer as it is.
// A popup takes the keyboard, so a key that types, with no field taking it, closes the panel and
// goes on to the text view, where the writer was typing.
class TimerPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 248;
    static constexpr std::array<int, 3> presets{25, 50, 90};

    TimerPopover(WritingTimer& timer, QWidget* textView, QWidget* parent = nullptr);

    TimeField* hoursField() const { return m_hours; }
    TimeField* minutesField() const { return m_minutes; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* mainButton() const { return m_main; }
    PresetButton* presetButton(int minutes) const;

protected:
    void showEvent(QShowEvent* event) override;
    // Return and Enter press the main button, as in a dialog, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void pressMain();
    void passToText(const QKeyEvent& event);

    WritingTimer& m_timer;
    QPointer<QWidget> m_textView;
    TimeField* m_hours;
    TimeField* m_minutes;
    QPushButton* m_cancel;
    QPushButton* m_main;
    std::array<PresetButton*, presets.size()> m_presets{};
};

} // namespace bw
