#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/toolbar/EditorToolbar.h"
#include "app/window/StatusLine.h"
#include "platform/SystemAppearance.h"
#include "support/FakePortal.h"
#include "support/RequiredTools.h"
#include "support/TimerRig.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace bw {
namespace {

// The whole suite talks to a private session bus, set up before anything asks the desktop's
// appearance, so that a fake portal can speak for the desktop.
class PrivateBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { test::PrivateBus::shared(); }
};

[[maybe_unused]] ::testing::Environment* const privateBus
    = ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);

class WindowAppearanceTest : public ::testing::Test, public test::WindowFixture {};

TEST_F(WindowAppearanceTest, ADarkDesktopRedrawsAutoWindowsDarkAndLeavesNamedThemesAlone)
{
    BW_REQUIRE(test::PrivateBus::shared().isRunning(), "dbus-daemon (a private session bus)");
    const QPalette original = QGuiApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(250, 250, 250));
    QGuiApplication::setPalette(light);
    test::PortalService portal(2, false);
    ASSERT_TRUE(portal.isRegistered());
    SystemAppearance::Watcher& watcher = SystemAppearance::Watcher::shared();
    // The watcher's subscription reaches the bus a moment after it is made, and what the portal
    // announces before then is lost: the first announcement is repeated until it is heard.
    ASSERT_TRUE(test::waitUntil([&] {
        portal.announce(1);
        return watcher.isDark();
    }));
    portal.announce(2);
    ASSERT_TRUE(test::waitUntil([&] { return !watcher.isDark(); }));

    struct Case {
        const char* appTheme;
        bool followsTheDesktop;
    };
    const Case cases[] = {{"auto", true}, {"light", false}, {"dark", false}, {"amber", false}};
    for (const Case& c : cases) {
        defaults().setString(QString::fromLatin1(c.appTheme), QStringLiteral("appTheme"));
        DocumentWindow& window = open();
        const bool darkBefore = window.isDarkScheme();
        const QPalette before = window.palette();
        const MarkdownTheme themeBefore = window.inputs().theme;

        // The watcher follows the desktop whatever the window's theme; wait for the state, not for
        // the first signal, which a preference read late may have sent.
        portal.announce(1);
        ASSERT_TRUE(test::waitUntil([&] { return watcher.isDark(); })) << c.appTheme;
        if (c.followsTheDesktop) {
            EXPECT_TRUE(window.isDarkScheme()) << c.appTheme;
            EXPECT_GT(window.palette().color(QPalette::WindowText).lightnessF(), 0.5) << c.appTheme;
            EXPECT_EQ(window.palette().color(QPalette::Window), window.theme().backgroundColor) << c.appTheme;
            EXPECT_NE(window.inputs().theme, themeBefore) << c.appTheme;
        } else {
            EXPECT_EQ(window.isDarkScheme(), darkBefore) << c.appTheme;
            EXPECT_EQ(window.palette(), before) << c.appTheme;
            EXPECT_EQ(window.inputs().theme, themeBefore) << c.appTheme;
        }
        portal.announce(2);
        ASSERT_TRUE(test::waitUntil([&] { return !watcher.isDark(); })) << c.appTheme;
    }
    // No preference any more: the palette decides again, as without a portal.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_FALSE(watcher.isDark()) << "the portal's light preference holds";
    portal.announce(0);
    EXPECT_TRUE(test::waitUntil([&] { return watcher.isDark(); }));
    QGuiApplication::setPalette(original);
}

TEST_F(WindowAppearanceTest, WithoutAPortalThePaletteDecides)
{
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    QCoreApplication::processEvents();
    DocumentWindow& window = open();
    EXPECT_TRUE(window.isDarkScheme());
    QGuiApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isDarkScheme());
}

// The writer picks another theme with a window open: what the toolbar and the status line draw in
// the text's colour follows at once, or it stays dark on dark.
TEST_F(WindowAppearanceTest, AThemeChangeRecoloursTheTimerIconAndTheStatusLine)
{
    defaults().setString(QStringLiteral("light"), QStringLiteral("appTheme"));
    test::TimerRig rig;
    documents.push_back(std::make_unique<AppDocument>(
        MarkdownFile(MarkdownDocument(QStringLiteral("Some words."), false)), ContentType::markdown, QString()));
    DocumentWindow window(
        *documents.back(), DocumentWindow::Services{stores.context(), usage, nullptr, &rig.timer, counter});
    QToolButton* timer = item(window.toolbar(), QStringLiteral("Timer"));
    ASSERT_TRUE(timer);
    auto* statistics = window.statusLine().findChild<QLabel*>();
    ASSERT_TRUE(statistics);
    // The lightness of what an icon draws, over its opaque pixels.
    const auto inkOf = [](const QIcon& icon) {
        const QImage image = icon.pixmap(24).toImage();
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                    sum += c.lightnessF();
                    ++count;
                }
        return count ? sum / count : -1.0;
    };
    EXPECT_LT(inkOf(timer->icon()), 0.5);
    EXPECT_LT(statistics->palette().color(QPalette::WindowText).lightnessF(), 0.5);

    defaults().setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    ASSERT_TRUE(test::waitUntil([&] { return window.isDarkScheme(); }));
    QCoreApplication::processEvents();
    EXPECT_GT(inkOf(timer->icon()), 0.5);
    EXPECT_GT(statistics->palette().color(QPalette::WindowText).lightnessF(), 0.5);
}

} // namespace
} // namespace bw
