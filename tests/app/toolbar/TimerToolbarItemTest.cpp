#include "WindowTestSupport.h"
#include "app/toolbar/CountdownIcon.h"
#include "editor/coordinator/EditorController.h"
#include "sessions/TimerPopover.h"
#include "sessions/WritingStarted.h"
#include "support/TimerRig.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(CountdownIcon, TheWedgeStartsAtTwelveAndCoversTheShareLeftClockwise)
{
    // Points well inside each quarter of the ring: upper right, lower right, lower left, upper left.
    const QPoint quarters[] = {{11, 4}, {11, 11}, {4, 11}, {4, 4}};
    const struct {
        double fraction;
        std::array<bool, 4> filled;
    } cases[] = {
        {0, {false, false, false, false}},
        {0.25, {true, false, false, false}},
        {0.5, {true, true, false, false}},
        {0.75, {true, true, true, false}},
        {1, {true, true, true, true}},
        {1.5, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        const QImage image = CountdownIcon::wedge(c.fraction);
        ASSERT_EQ(image.size(), QSize(16, 16));
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(qAlpha(image.pixel(quarters[q])) > 128, c.filled[q]) << c.fraction << " quarter " << q;
        // The ring is always there, and nothing lies outside it.
        EXPECT_GT(qAlpha(image.pixel(8, 0)), 64) << c.fraction;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.fraction;
    }
}

class TimerToolbarItemTest : public ::testing::Test, public test::WindowFixture {
protected:
    test::TimerRig rig;
    EditorController editor{[this](UsageFeature feature) { usage.count(feature); }, &defaults()};
    EditorToolbar toolbar{editor, usage, nullptr, &rig.timer};
};

TEST_F(TimerToolbarItemTest, TheItemShowsTheTimersStateAndItsPopoverHangsUnderIt)
{
    toolbar.show();
    QToolButton* button = item(toolbar, QStringLiteral("Timer"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Start a timer"));
    const qint64 clock = button->icon().cacheKey();

    rig.timer.set(25);
    rig.timer.start();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Stop a timer"));
    EXPECT_NE(button->icon().cacheKey(), clock);

    button->click();
    ASSERT_TRUE(toolbar.showsTimer());
    EXPECT_TRUE(toolbar.timerPopover()->windowFlags() & Qt::Popup);
    EXPECT_GE(toolbar.timerPopover()->pos().y(), button->mapToGlobal(QPoint(0, button->height())).y());
    WritingStarted::shared().post();
    EXPECT_FALSE(toolbar.showsTimer());

    button->click();
    ASSERT_TRUE(toolbar.showsTimer());
    toolbar.setState({QUrl(), true});
    EXPECT_FALSE(toolbar.showsTimer());
    EXPECT_FALSE(button->isEnabled());
}

// A window with the application's timer, which outlives the window.
class TimerPopoverInAWindowTest : public ::testing::Test {
protected:
    test::TimerRig rig;
    test::WindowFixture fixture;
};

// Tab in the popover moves into its fields: it is not the writer starting to write, which closes
// the popover and hands the keys to the text.
TEST_F(TimerPopoverInAWindowTest, TabMovesIntoItsFieldsAndKeepsItOpen)
{
    fixture.timer = &rig.timer;
    DocumentWindow& window = fixture.openShown();
    test::WindowFixture::item(window.toolbar(), QStringLiteral("Timer"))->click();
    ASSERT_TRUE(window.toolbar().showsTimer());
    TimerPopover* popover = window.toolbar().timerPopover();
    // The popover opens with no field focused.
    QApplication::processEvents();
    ASSERT_EQ(popover->focusWidget(), nullptr);

    QTest::keyClick(popover->windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(window.toolbar().showsTimer());
    EXPECT_NE(popover->focusWidget(), nullptr);
    QTest::keyClick(popover->windowHandle(), Qt::Key_5);
    EXPECT_EQ(window.editorView().textView().text(), QString());
}

} // namespace
} // namespace bw
