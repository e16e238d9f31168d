/*
 * Checks that a callback given to AfterFirstPaint runs exactly once, either on an event-loop turn
 * after a widget has painted or, when nothing paints, as soon as the longest wait is over.
 */
#include "AppTestSupport.h"
#include "app/startup/AfterFirstPaint.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class PaintCounter : public QWidget {
public:
    int paints = 0;
    // True only inside paintEvent(), so a callback run from within the paint would be caught.
    bool isPainting = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        isPainting = true;
        ++paints;
        isPainting = false;
    }
};

TEST(AfterFirstPaint, RunsOnceOnTheTurnAfterTheFirstPaint)
{
    PaintCounter widget;
    int runs = 0;
    int paintsBeforeTheRun = -1;
    bool ranWhilePainting = false;
    // An hour cannot run out during the test, so only the paint can start the callback.
    AfterFirstPaint after(1h, [&] {
        ++runs;
        paintsBeforeTheRun = widget.paints;
        ranWhilePainting = widget.isPainting;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "nothing has painted yet";

    widget.resize(120, 80);
    widget.show();
    ASSERT_TRUE(waitUntil([&] { return runs > 0; }));
    EXPECT_GE(paintsBeforeTheRun, 1);
    EXPECT_FALSE(ranWhilePainting);
    EXPECT_FALSE(after.isPending());

    // A second paint must not run it again.
    widget.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, RunsAfterTheLongestWaitWhenNothingPaints)
{
    int runs = 0;
    AfterFirstPaint after(1ms, [&] { ++runs; });
    EXPECT_TRUE(after.isPending());
    ASSERT_TRUE(waitUntil([&] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(after.isPending());
}

} // namespace
} // namespace bw
