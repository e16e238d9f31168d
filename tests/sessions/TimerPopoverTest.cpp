/*
 * Drives a popover window with synthetic clicks and keys, then checks what reaches the timer and
 * what the widgets show in return. The fixture has a popover on screen over a fresh timer before
 * each of its tests. From there a test either goes in through the widgets and reads the timer, or
 * sets the timer directly and reads the widgets. The clock is moved by hand, so a countdown needs
 * no real waiting. The rule for typed text is also checked alone, as a plain function call without
 * a window.
 */
#include "sessions/PresetButton.h"
#include "sessions/TimeField.h"
#include "sessions/TimerPopover.h"
#include "support/QtPrinting.h"
#include "support/TimerRig.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

using State = WritingTimer::State;

class TimerPopoverTest : public ::testing::Test {
protected:
    // The assertion is fatal, so a popover that is not exposed in time stops the test before its
    // body sends any click.
    void SetUp() override
    {
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    }

    // The centre is the one point sure to be inside a preset, whose round shape turns clicks in
    // its corners away.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    QString hours() const { return popover.hoursField()->text(); }
    QString minutes() const { return popover.minutesField()->text(); }

    // Order matters: the popover is built on the timer and the text field, so it is declared last,
    // built last and destroyed first.
    TimerRig rig;
    QLineEdit text;
    TimerPopover popover{rig.timer, &text};
};

TEST(TimeFieldTest, TypedTextKeepsTheLastTwoDigitsUpToTheLimit)
{
    struct Case {
        const char16_t* typed;
        int limit;
        int value;
    };
    // Only the digits count, the last two are kept, and the limit is applied after that: "0075"
    // becomes 75 and then 59, while "001:30" loses its colon, leaves 00130 and ends as 30. The
    // last three rows hold a fraction sign and digits from other scripts. They give 0, even where
    // a plain 9 comes first.
    for (const Case& c : {
             Case{u"abc", 99, 0},
             Case{u"", 59, 0},
             Case{u"057", 59, 57},
             Case{u"0075", 59, 59},
             Case{u"-7", 59, 7},
             Case{u"001:30", 99, 30},
             Case{u"12x0", 99, 20},
             Case{u"0½", 99, 0},
             Case{u"٣٤", 99, 0},
             Case{u"9\U0001D7D9", 99, 0},
         }) {
        EXPECT_EQ(TimeField::valueTyped(QString::fromUtf16(c.typed), c.limit), c.value) << QString::fromUtf16(c.typed).toStdString();
    }
}

TEST_F(TimerPopoverTest, NothingEnteredShowsZerosAndDisablesBothButtons)
{
    EXPECT_EQ(popover.width(), TimerPopover::fixedWidth);
    EXPECT_EQ(hours(), QStringLiteral("00"));
    EXPECT_EQ(minutes(), QStringLiteral("00"));
    EXPECT_FALSE(popover.cancelButton()->isEnabled());
    EXPECT_FALSE(popover.mainButton()->isEnabled());
    EXPECT_EQ(popover.mainButton()->text(), QStringLiteral("Start"));
    // Lets any queued focus change arrive first; otherwise a field that takes the focus a moment
    // later would go unnoticed.
    QApplication::processEvents();
    EXPECT_FALSE(popover.hoursField()->hasFocus());
    EXPECT_FALSE(popover.minutesField()->hasFocus());
}

TEST_F(TimerPopoverTest, PresetThenStartRunsTheCountdownAndCloses)
{
    // 90 minutes is split over the two fields as 1 and 30, and comes out of the timer as 5400
    // seconds.
    click(popover.presetButton(90));
    EXPECT_EQ(hours(), QStringLiteral("01"));
    EXPECT_EQ(minutes(), QStringLiteral("30"));
    EXPECT_TRUE(popover.cancelButton()->isEnabled());

    click(popover.mainButton());
    EXPECT_EQ(rig.timer.state(), State::running);
    EXPECT_EQ(rig.timer.duration(), 5400);
    EXPECT_FALSE(popover.isVisible());
}

// Return presses the main button wherever the popover's focus is: after a preset is clicked, in a
// field just typed into, or nowhere.
TEST_F(TimerPopoverTest, ReturnPressesTheMainButtonWhereverTheFocusIs)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popover));
    // The focus widget is looked up at each press, because clicks between the presses may move the
    // focus.
    const auto pressReturn = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    // Nothing is entered yet, so the main button is disabled and Return must neither start the
    // timer nor close the popover.
    pressReturn();
    EXPECT_EQ(rig.timer.state(), State::idle);
    EXPECT_TRUE(popover.isVisible());

    click(popover.presetButton(25));
    pressReturn();
    EXPECT_EQ(rig.timer.state(), State::running);
    EXPECT_EQ(rig.timer.duration(), 1500);
    EXPECT_FALSE(popover.isVisible());

    // The fields are read-only while the timer runs, so it goes back to idle before the second
    // half types into one.
    rig.timer.cancel();
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popover));
    popover.minutesField()->setFocus();
    popover.minutesField()->selectAll();
    QTest::keyClicks(popover.minutesField(), QStringLiteral("45"));
    // The keypad's Enter has a key code of its own, apart from Return, and has to do the same: 45
    // minutes start as 2700 seconds.
    QTest::keyClick(popover.minutesField(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(rig.timer.state(), State::running);
    EXPECT_EQ(rig.timer.duration(), 2700);
}

// A popup takes the keyboard: a key that types, with no field taking it, goes on to the text the
// writer was typing in, whether the popover was just opened or its buttons were just clicked.
TEST_F(TimerPopoverTest, KeysTypedWithNoFieldTakingThemGoOnToTheText)
{
    const struct {
        const char* name;
        std::function<void()> before;
    } ways[] = {
        {"just opened", [] {}},
        {"after Cancel",
            [&] {
                // With nothing entered Cancel is disabled and would ignore the click, so some
                // minutes are set first.
                rig.timer.set(25);
                click(popover.cancelButton());
            }},
        {"after a preset and Cancel",
            [&] {
                click(popover.presetButton(25));
                click(popover.cancelButton());
            }},
    };
    // The fixture has already opened the popover. It is closed here so that the text field is the
    // active window before each opening.
    popover.close();
    text.show();
    QApplication::setActiveWindow(&text);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&text));
    for (const auto& way : ways) {
        text.clear();
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        way.before();
        // The space comes first because a focused button would take it as a press. Wrapping the
        // literal in a string keeps its terminating null out of the loop.
        for (const char key : std::string(" xyz"))
            QTest::keyClick(text.windowHandle(), key);
        EXPECT_EQ(text.text(), QStringLiteral(" xyz")) << way.name;
        EXPECT_FALSE(popover.isVisible()) << way.name;
        EXPECT_EQ(rig.timer.enteredMinutes(), 0) << way.name;
    }
}

TEST_F(TimerPopoverTest, TypingFollowsTheTypedTextRule)
{
    struct Case {
        bool intoHours;
        QString typed;
        int hours;
        int minutes;
    };
    for (const Case& c : {
             Case{true, QStringLiteral("abc"), 0, 0},
             Case{true, QStringLiteral("120"), 20, 0},
             Case{false, QStringLiteral("75"), 0, 59},
             Case{false, QStringLiteral("-7"), 0, 7},
         }) {
        rig.timer.cancel();
        TimeField* field = c.intoHours ? popover.hoursField() : popover.minutesField();
        field->setFocus();
        // With all of it selected, the first key replaces the shown digits instead of adding to
        // them.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(rig.timer.enteredHours(), c.hours) << c.typed.toStdString();
        EXPECT_EQ(rig.timer.enteredMinutes(), c.minutes) << c.typed.toStdString();
        EXPECT_EQ(field->text(), QString::asprintf("%02d", c.intoHours ? c.hours : c.minutes)) << c.typed.toStdString();
    }

    // Typed after what the field shows, one key at a time.
    rig.timer.cancel();
    popover.hoursField()->setFocus();
    // With the caret behind "00", the keys 1, 2 and 0 turn the field into 01, 12 and then 20,
    // since the oldest digit drops out each time.
    popover.hoursField()->end(false);
    QTest::keyClicks(popover.hoursField(), QStringLiteral("120"));
    EXPECT_EQ(rig.timer.enteredHours(), 20);

    QApplication::clipboard()->setText(QStringLiteral("1:30"));
    rig.timer.cancel();
    popover.hoursField()->end(false);
    // Pasted text obeys the same rule: "1:30" behind "00" leaves the digits 00130, of which 30
    // stays.
    popover.hoursField()->paste();
    EXPECT_EQ(rig.timer.enteredHours(), 30);
    EXPECT_EQ(hours(), QStringLiteral("30"));
}

// Wherever a click leaves the caret in the digits, typed digits come in at the right, as on a clock.
TEST_F(TimerPopoverTest, DigitsTypedAfterAClickAnywhereInTheFieldComeInAtTheRight)
{
    TimeField* field = popover.minutesField();
    const QFontMetrics metrics(field->font());
    // The digits are centred, so they begin after half of the spare width: a field 60 wide with
    // digits 20 wide has them start at 20.
    const int digitsLeft = (field->width() - metrics.horizontalAdvance(QStringLiteral("00"))) / 2;
    // The last row tells the two behaviours apart: a 1 put in between the zeros would read as 10,
    // but coming in at the right it reads as 1.
    const struct {
        int x;
        QString typed;
        int minutes;
    } cases[] = {
        {digitsLeft + 1, QStringLiteral("25"), 25},
        {field->width() / 2, QStringLiteral("45"), 45},
        {field->width() / 2, QStringLiteral("1"), 1},
    };
    for (const auto& c : cases) {
        rig.timer.cancel();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(c.x, field->height() / 2));
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(rig.timer.enteredMinutes(), c.minutes) << c.x << " " << c.typed.toStdString();
        EXPECT_EQ(minutes(), QString::asprintf("%02d", c.minutes)) << c.x;
    }
}

TEST_F(TimerPopoverTest, RunningShowsTheCountdownAndPauseKeepsThePopoverOpen)
{
    rig.timer.set(25);
    rig.timer.start();
    popover.show();
    // 1500 seconds less 90.5 leaves 1409.5, which is 23 minutes and a bit, and the display rounds
    // up to 24.
    rig.tickAfter(90.5);
    EXPECT_EQ(hours(), QStringLiteral("00"));
    EXPECT_EQ(minutes(), QStringLiteral("24"));
    EXPECT_TRUE(popover.hoursField()->isReadOnly());
    EXPECT_FALSE(popover.presetButton(50)->isEnabled());
    EXPECT_EQ(popover.mainButton()->text(), QStringLiteral("Pause"));

    click(popover.mainButton());
    EXPECT_EQ(rig.timer.state(), State::paused);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.mainButton()->text(), QStringLiteral("Start"));

    click(popover.cancelButton());
    EXPECT_EQ(rig.timer.state(), State::idle);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(hours(), QStringLiteral("00"));
    EXPECT_EQ(minutes(), QStringLiteral("00"));
    EXPECT_FALSE(popover.hoursField()->isReadOnly());
    EXPECT_TRUE(popover.presetButton(50)->isEnabled());
}

TEST_F(TimerPopoverTest, ALockedTimerDisablesEverything)
{
    rig.timer.set(25);
    // The lock goes on before the start, as a sprint does it. The callback is empty because this
    // countdown never reaches its end.
    rig.timer.lockForSprint([] {});
    rig.timer.start();
    EXPECT_FALSE(popover.cancelButton()->isEnabled());
    EXPECT_FALSE(popover.mainButton()->isEnabled());
    for (int minutes : TimerPopover::presets)
        EXPECT_FALSE(popover.presetButton(minutes)->isEnabled());
}

TEST_F(TimerPopoverTest, PresetsTakeClicksOnlyInsideTheirCircle)
{
    PresetButton* button = popover.presetButton(25);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(rig.timer.enteredMinutes(), 0) << "the corner lies outside the circle";
    // Two pixels below the top edge in the middle is inside the circle, while two pixels in from
    // the corner is not: with a diameter of 40 the first point is 18 from the centre and the
    // second about 25, against a radius of 20.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(PresetButton::diameter / 2, 2));
    EXPECT_EQ(rig.timer.enteredMinutes(), 25);
}

} // namespace
