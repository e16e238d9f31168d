/*
 * Checks how a window's frame is read from the settings, turned into a placement for a new window
 * and written back. The first tests call static functions on plain rectangles and text, with no
 * window involved. The later ones attach a WindowFrameMemory to real widgets, or let the document
 * controller do so, and wait for isObserving() before they judge what is stored. What they guard
 * is the difference between a placement made by the program, which must not disturb the remembered
 * frame when other windows are open, and a move or resize by the writer, which must replace it.
 */
#include "app/window/WindowFrameMemory.h"

#include "AppTestSupport.h"
#include "support/RequiredTools.h"

#include <QMoveEvent>
#include <QProcess>
#include <QStandardPaths>

using namespace bw;
using bw::test::waitUntil;

namespace {

// The top edge is at 30, not 0, so a calculation that ignores the area's offset gives wrong
// numbers. Fitted frames must lie within x 0 to 1600 and y 30 to 1030.
const QRect area(0, 30, 1600, 1000);

// Whatever the platform queued of a window's geometry and state changes arrives on the next turn
// of the loop.
void deliverQueuedWindowEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

// The text gives x, y, width and height. Numbers after the fourth are ignored, a stray word
// between numbers is skipped, and fractions are rounded, so 10.6 becomes 11 and 800.2 becomes 800.
// Too few numbers, one that is not finite, or a width or height of zero or less gives no frame.
TEST(WindowFrameMemory, ReadsOnlyFiniteFramesWithASize)
{
    const struct {
        QString stored;
        std::optional<QRect> expected;
    } cases[] = {
        {"100 200 900 700", QRect(100, 200, 900, 700)},
        {"100 200 900 700 0 0 1920 1200", QRect(100, 200, 900, 700)},
        {"  10.6  20 x 800.2 600 ", QRect(11, 20, 800, 600)},
        {"", std::nullopt},
        {"10 20 nan 400", std::nullopt},
        {"nan 0 900 820", std::nullopt},
        {"inf 0 800 600", std::nullopt},
        {"1 2 3", std::nullopt},
        {"0 0 0 600", std::nullopt},
        {"0 0 800 -1", std::nullopt},
        {"a b c d", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrameMemory::rememberedFrame(c.stored), c.expected) << c.stored.toStdString();
}

// With nothing remembered the frame is 900 by 820 and centred: x is (1600 - 900) / 2 = 350 and y
// is 30 + (1000 - 820) / 2 = 120. A frame reaching past the area is pushed back in: 800 by 600 at
// 1200, 900 ends up at 1600 - 800 = 800 and 1030 - 600 = 430.
TEST(WindowFrameMemory, PlacesNewWindows)
{
    const struct {
        const char* name;
        std::optional<QRect> remembered;
        // Only the top-left corners of these matter, which is why some are just 10 by 10. A corner
        // exactly on the wanted spot pushes the new window on by 24 each way, again and again
        // until the spot is free; a corner one point away does not.
        QList<QRect> windows;
        QRect expected;
    } cases[] = {
        {"no remembered frame: centred", std::nullopt, {}, QRect(350, 120, 900, 820)},
        {"remembered", QRect(100, 100, 800, 600), {}, QRect(100, 100, 800, 600)},
        {"larger than the area", QRect(-50, 0, 2000, 1200), {}, area},
        {"partly off the area", QRect(1200, 900, 800, 600), {}, QRect(800, 430, 800, 600)},
        {"past a window on the spot", QRect(100, 100, 800, 600), {QRect(100, 100, 800, 600)},
            QRect(124, 124, 800, 600)},
        {"past a cascade in any order", QRect(100, 100, 800, 600),
            {QRect(148, 148, 10, 10), QRect(124, 124, 10, 10), QRect(100, 100, 10, 10)}, QRect(172, 172, 800, 600)},
        {"a window elsewhere is no obstacle", QRect(100, 100, 800, 600), {QRect(101, 100, 800, 600)},
            QRect(100, 100, 800, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrameMemory::nextPlacement(c.remembered, c.windows, area), c.expected) << c.name;
}

TEST(WindowFrameMemory, ThreeWindowsInARowStep24RightAndDown)
{
    QList<QRect> open;
    // Each call sees the frames placed before it, so the third window has to step past two
    // corners.
    for (int i = 0; i < 3; ++i)
        open << WindowFrameMemory::nextPlacement(QRect(200, 100, 800, 600), open, area);
    EXPECT_EQ(open, (QList<QRect>{QRect(200, 100, 800, 600), QRect(224, 124, 800, 600), QRect(248, 148, 800, 600)}));
}

TEST(WindowFrameMemory, FramesOfFiveSessionsInARowStayOnTheScreenWithTheirDecoration)
{
    const QRect screen(0, 0, 1440, 900);
    // A title bar and thin borders, drawn by the window manager around the content.
    const QSize decoration(2, 32);
    // This frame only just fits: with its decoration it ends at 40 + 820 + 32 = 892 of 900, so a
    // step of 24 down would already leave the screen.
    std::optional<QRect> remembered = QRect(270, 40, 900, 820);
    for (int session = 0; session < 5; ++session) {
        SCOPED_TRACE(session);
        QList<QRect> open;
        for (int window = 0; window < 3; ++window) {
            const QRect placed = WindowFrameMemory::nextPlacement(remembered, open, screen, decoration);
            // The position is taken as the corner of the decorated window and the size as that of
            // the content alone, so the decoration is added to the size only.
            const QRect outer(placed.topLeft(), placed.size() + decoration);
            EXPECT_TRUE(screen.contains(outer)) << window;
            // Windows may overlap; they count as stacked only when their top-left corners
            // coincide.
            EXPECT_FALSE(std::any_of(open.begin(), open.end(), [&](const QRect& other) {
                return other.topLeft() == placed.topLeft();
            })) << "stacked on another window: " << window;
            open << placed;
        }
        // The session ends with the last window's frame stored, as its moves store it.
        remembered = open.back();
    }
}

// The default window is nearly as tall as a 900-point screen: the next one cascades beside it
// and fits back up, rather than jumping to the screen's corner.
TEST(WindowFrameMemory, ATallWindowsNextOnesCascadeBesideIt)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize decoration(2, 32);
    QList<QRect> open;
    for (int window = 0; window < 3; ++window)
        open << WindowFrameMemory::nextPlacement(QRect(270, 40, 900, 820), open, screen, decoration);
    // Decorated, the window is 852 tall, so y can be at most 900 - 852 = 48. The second frame
    // steps from 270, 40 to 294, 64 and is pulled up to 48. The third finds that corner taken too
    // and moves on to 318, again at 48, so the cascade goes on sideways when there is no room
    // below.
    EXPECT_EQ(open, (QList<QRect>{QRect(270, 40, 900, 820), QRect(294, 48, 900, 820), QRect(318, 48, 900, 820)}));

    // A window the writer moved partly off the screen, its frame remembered as it stands: the next
    // one does not come to rest a few points from it.
    EXPECT_EQ(
        WindowFrameMemory::nextPlacement(QRect(300, 60, 900, 820), {QRect(300, 60, 900, 820)}, screen, decoration),
        QRect(324, 48, 900, 820));
}

TEST(WindowFrameMemory, MovesAStackedOrMisfittedWindowOnly)
{
    // The two frames are equal on purpose: the remembered spot is taken, so a stacked window has
    // to go one step further. No result means that the window stays where it is.
    const QRect remembered(100, 100, 800, 600);
    const QRect other(100, 100, 800, 600);
    // On another's top-left corner: to the cascaded, fitted frame.
    EXPECT_EQ(WindowFrameMemory::restoredFrame(QRect(100, 100, 800, 600), remembered, {other}, area),
        QRect(124, 124, 800, 600));
    // At the fitted size and not stacked: left where it is.
    EXPECT_EQ(WindowFrameMemory::restoredFrame(QRect(500, 300, 800, 600), remembered, {other}, area), std::nullopt);
    // The wrong size: to the fitted frame.
    EXPECT_EQ(WindowFrameMemory::restoredFrame(QRect(500, 300, 300, 200), remembered, {}, area), remembered);
}

TEST(WindowFrameMemory, StoresMovesOfNormalWindowsOnly)
{
    const struct {
        const char* name;
        std::function<void(QWidget&)> enter;
        // A result of 1 2 700 500 is the marker written before the state is entered, so it shows
        // that nothing was stored.
        QString expected;
    } cases[] = {
        {"normal",
            [](QWidget& w) {
                w.move(210, 120);
                w.resize(720, 530);
            },
            "210 120 720 530"},
        // Entering the state gives the window the screen's size.
        {"full screen", [](QWidget& w) { w.showFullScreen(); }, "1 2 700 500"},
        {"maximised", [](QWidget& w) { w.showMaximized(); }, "1 2 700 500"},
        {"minimised",
            [](QWidget& w) {
                w.showMinimized();
                // This changes the geometry while the window is minimised, so the state has to be
                // checked when the change arrives.
                w.setGeometry(210, 120, 720, 530);
            },
            "1 2 700 500"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        // Declared before the window, the settings outlive it and the memory that refers to them.
        UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
        QWidget window;
        auto* memory = new WindowFrameMemory(window, defaults, [] { return QList<QWidget*>(); });
        window.show();
        ASSERT_TRUE(waitUntil([&] { return memory->isObserving(); })) << c.name;
        // Events left over from showing the window must arrive before the marker is written, or
        // they could overwrite it and pass for a store made by the new state.
        deliverQueuedWindowEvents();
        defaults.setString(QStringLiteral("1 2 700 500"), WindowFrameMemory::key);

        c.enter(window);
        deliverQueuedWindowEvents();
        EXPECT_EQ(defaults.stringForKey(WindowFrameMemory::key), c.expected) << c.name;
    }
}

TEST(WindowFrameMemory, AWindowNeverMovedIsRememberedAsPlaced)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    QWidget window;
    window.setGeometry(30, 40, 640, 480);
    auto* memory = new WindowFrameMemory(window, defaults, [] { return QList<QWidget*>(); });
    window.show();
    // Nothing moves or resizes the window after it is shown, so the frame must have been stored by
    // the time observing begins.
    ASSERT_TRUE(waitUntil([&] { return memory->isObserving(); }));

    const auto stored = WindowFrameMemory::rememberedFrame(defaults.stringForKey(WindowFrameMemory::key).value_or(QString()));
    ASSERT_TRUE(stored.has_value());
    // The comparison is with the frame the window has now, not with the numbers it was given,
    // since the platform may have adjusted them.
    EXPECT_EQ(*stored, WindowFrameMemory::frameOf(window));
}

TEST(WindowFrameMemory, AWindowPlacedBesideAnotherLeavesTheRememberedFrame)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    const QString remembered = QStringLiteral("30 40 640 480");
    defaults.setString(remembered, WindowFrameMemory::key);
    QWidget first;
    first.setGeometry(30, 40, 640, 480);
    QWidget second;
    // One step of 24 from the first window, where a cascade from the remembered frame would put
    // it.
    second.setGeometry(54, 64, 640, 480);
    // The callback names the other windows. With one in the list, the second window's own
    // placement must not be stored, unlike that of the lone window in the test above.
    auto* memory = new WindowFrameMemory(second, defaults, [&] { return QList<QWidget*>{&first}; });
    second.show();
    ASSERT_TRUE(waitUntil([&] { return memory->isObserving(); }));

    EXPECT_EQ(defaults.stringForKey(WindowFrameMemory::key), remembered);
}

// Under a window manager a window's placement arrives again once the window manager has framed it:
// a Move to where the window already stands, as X11 delivers it. Sessions that each open three
// windows leave the remembered frame where it was; the writer's own moves and resizes of a window
// placed beside others are still stored.
TEST(WindowFrameMemory, PlacementsBesideOthersLeaveTheRememberedFrameSessionAfterSession)
{
    bw::test::ControllerHarness harness;
    const QString remembered = QStringLiteral("30 40 640 480");
    harness.defaults.setString(remembered, WindowFrameMemory::key);
    const auto stored = [&] { return harness.defaults.stringForKey(WindowFrameMemory::key).value_or(QString()); };
    QList<QWidget*> open;
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        // The old controller goes before a new one starts, while the harness keeps the settings,
        // so the remembered frame passes from session to session.
        harness.controller.reset();
        AppDocumentController& controller = harness.start();
        open.clear();
        for (int window = 0; window < 3; ++window)
            open << controller.windowOf(*controller.newDocument());
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(open.begin(), open.end(),
                [](QWidget* window) { return window->findChild<WindowFrameMemory*>()->isObserving(); });
        }));
        // The third window stands two steps on: 30 + 48 and 40 + 48.
        ASSERT_EQ(open.back()->pos(), QPoint(78, 88));
        for (QWidget* window : open) {
            // The old and new positions are equal, which marks an event that moves nothing.
            QMoveEvent framed(window->pos(), window->pos());
            QCoreApplication::sendEvent(window, &framed);
        }
        // Were the last placement stored, the next session would start from 78, 88 and its third
        // window would miss the position checked above.
        EXPECT_EQ(stored(), remembered);
    }

    open[2]->move(100, 90);
    EXPECT_TRUE(waitUntil([&] { return stored() == "100 90 640 480"; })) << stored().toStdString();
    // This is the spot the window was first placed at, but the writer has now moved it there, so
    // it must be stored all the same.
    open[2]->move(78, 88);
    EXPECT_TRUE(waitUntil([&] { return stored() == "78 88 640 480"; })) << stored().toStdString();
    // The window changed last decides, and a resize stores its position along with the new size.
    open[1]->resize(620, 460);
    EXPECT_TRUE(waitUntil([&] { return stored() == "54 64 620 460"; })) << stored().toStdString();
}

// Real window positions need a real X server: the test runs itself again under Xvfb.
TEST(WindowFrameMemory, OnX11WindowsOpen24ApartAndAMovedFrameIsStored)
{
    // Qt picks its platform plugin when the application starts, so only a new process can switch
    // to xcb. In the child this condition is false, which keeps it from starting a child of its
    // own.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        BW_REQUIRE(test::hasProgram(QStringLiteral("Xvfb")), "Xvfb");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("BW_XVFB_SCREEN"), QStringLiteral("1600x1000x24"));
        child.setProcessEnvironment(environment);
        // With both channels merged, one read gives everything the child wrote, and a failure here
        // can show it.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(BW_WITH_XVFB), {QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=WindowFrameMemory.OnX11WindowsOpen24ApartAndAMovedFrameIsStored")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // An exit code of 0 would also come from a filter that matches no test. This line shows
        // that one ran and passed, so the name in the filter has to follow any renaming of the
        // test.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    bw::test::ControllerHarness harness;
    harness.defaults.setString(QStringLiteral("300 200 800 600"), WindowFrameMemory::key);
    AppDocumentController& controller = harness.start();
    AppDocument* first = controller.newDocument();
    AppDocument* second = controller.newDocument();
    QWidget* one = controller.windowOf(*first);
    QWidget* two = controller.windowOf(*second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(one) && QTest::qWaitForWindowExposed(two));
    ASSERT_TRUE(waitUntil([&] {
        return one->findChild<WindowFrameMemory*>()->isObserving() && two->findChild<WindowFrameMemory*>()->isObserving();
    }));
    // The X server handles placements asynchronously, so the positions are waited for. The second
    // is one step of 24 from the first.
    ASSERT_TRUE(waitUntil([&] { return one->pos() == QPoint(300, 200) && two->pos() == QPoint(324, 224); }))
        << one->pos().x() << "," << one->pos().y() << " " << two->pos().x() << "," << two->pos().y();
    EXPECT_EQ(two->size(), QSize(800, 600));

    two->move(500, 350);
    EXPECT_TRUE(waitUntil([&] { return harness.defaults.stringForKey(WindowFrameMemory::key) == "500 350 800 600"; }))
        << harness.defaults.stringForKey(WindowFrameMemory::key).value_or(QString()).toStdString();
}
