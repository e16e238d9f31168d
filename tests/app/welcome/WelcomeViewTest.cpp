/*
 * Checks the welcome view's two buttons for new documents and the icon it draws. The button tests
 * click the real buttons, whose commands act on the rig's document controller, and then look at
 * the newest document there. The icon test builds a view of its own, after installing the
 * application's icon, and examines the drawn pixels.
 */
#include "app/welcome/WelcomeView.h"
#include "app/startup/AppIcon.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"
#include "editor/screenplay/NewScreenplay.h"
#include "typing/TypingRig.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <set>

namespace bw {
namespace {

// The welcome window over the application's document controller, with its new-document commands.
class WelcomeViewTest : public ::testing::Test, public test::TypingRig {
protected:
    // A fixed date and locale make the new screenplay's title page predictable; the expected text
    // is built from the same two values.
    const QDate today{2026, 3, 14};
    const QLocale locale{QLocale::English, QLocale::UnitedStates};
    WelcomeView view{ShellCommands{.newDocument = [this] { controller.newDocument(); },
        .newScreenplay =
            [this] {
                NewScreenplay::open({controller, usage, QStringLiteral("Ann"), today, locale});
            },
        .openDocument = {},
        .openQuickly = {},
        .showSettings = {},
        .quit = {},
        .updater = nullptr}};

    // Finds a button by its exact text and returns null when there is none, so the caller must
    // check before clicking.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* button : view.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(WelcomeViewTest, NewDocumentAndNewScreenplayEachOpenTheirKindOfDocument)
{
    QPushButton* newDocument = button(QStringLiteral("New Document"));
    QPushButton* newScreenplay = button(QStringLiteral("New Screenplay"));
    ASSERT_TRUE(newDocument && newScreenplay);

    newScreenplay->click();
    ASSERT_EQ(controller.documents().size(), 1);
    const AppDocument& screenplay = *controller.documents().back();
    EXPECT_TRUE(screenplay.isScreenplay());
    EXPECT_EQ(screenplay.text(), ScreenplayExtraCommands::titleTemplate(u"Ann"_qs, today, locale) + u'\n');

    newDocument->click();
    ASSERT_EQ(controller.documents().size(), 2);
    const AppDocument& document = *controller.documents().back();
    EXPECT_FALSE(document.isScreenplay());
    EXPECT_TRUE(document.text().isEmpty());
}

TEST_F(WelcomeViewTest, ShowsTheApplicationsIconDrawn)
{
    AppIcon::install();
    // The window icon belongs to the whole application, so it is reset on leaving, even when an
    // assertion ends the test early.
    const auto noIcon = qScopeGuard([] { QGuiApplication::setWindowIcon(QIcon()); });
    const WelcomeView shown{ShellCommands{}};
    const QLabel* icon = nullptr;
    for (const QLabel* label : shown.findChildren<QLabel*>()) {
        // The icon's label is recognised by its size alone.
        if (label->size() == QSize(128, 128))
            icon = label;
    }
    ASSERT_TRUE(icon);
    const QImage drawn = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(drawn.isNull());
    // The image is measured in device pixels: at a ratio of 2 it is 256 wide, and dividing gives
    // the 128 of the label.
    EXPECT_EQ(drawn.size() / drawn.devicePixelRatio(), QSize(128, 128));
    int opaque = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            // Half-transparent edge pixels are left out, so smoothing cannot raise either count.
            // For a 128 by 128 image, more than 8192 pixels must be opaque.
            if (qAlpha(pixel) == 255) {
                ++opaque;
                colours.insert(pixel);
            }
        }
    }
    // The sheet fills most of the square, in the paper's shades, the lines of writing and the nib.
    EXPECT_GT(opaque, drawn.width() * drawn.height() / 2);
    EXPECT_GT(colours.size(), 10u);
}

} // namespace
} // namespace bw
