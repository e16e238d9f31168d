#include "platform/SystemAppearance.h"
#include "QtPrinters.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Without a desktop answering on the bus, the palette decides.
TEST(SystemAppearance, WithoutThePortalThePaletteWindowColourDecides)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brellonwick-test-bus");
    const QPalette original = QGuiApplication::palette();
    struct Case {
        QColor window;
        bool dark;
    };
    const Case cases[] = {
        {QColor(30, 30, 30), true},
        {QColor(239, 239, 239), false},
        {QColor(20, 40, 90), true},
        {QColor(255, 255, 255), false},
        {QColor(118, 118, 118), true},
    };
    for (const Case& c : cases) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, c.window);
        QGuiApplication::setPalette(palette);
        EXPECT_EQ(SystemAppearance::isDark(), c.dark) << c.window.name().toStdString();
    }
    QGuiApplication::setPalette(original);
}

} // namespace
} // namespace bw
