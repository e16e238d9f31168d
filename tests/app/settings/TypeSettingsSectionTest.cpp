/*
 * Works the typeface, size and spacing controls and checks the values they store, the readouts
 * they show and when Reset is available. Two sections, one for the screen and one for printing,
 * share a single store under different keys, so a change that leaks from one set to the other can
 * be seen. Slider moves and clicks go through the widgets into the store, and values written to
 * the store come back through the readouts. Reset is enabled only while a section's values differ
 * from its defaults, and several tests use it as the sign of that.
 */
#include "AppTestSupport.h"
#include "support/ScopedDefaults.h"

#include "app/settings/SwitchRow.h"
#include "app/settings/TypeSettingsSection.h"
#include "settings/TypeSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace bw {
namespace {

// The order is the index that slider() and readout() take, size being 0 and measure 3. The enum is
// unscoped so that its names convert to int.
enum SliderIndex { size, lineHeight, spacing, measure };

// The store's scope is declared first, since the reference and both sections depend on it and
// members are built in this order. It also outlives them.
class TypeSettingsSectionTest : public ::testing::Test {
protected:
    bool resetEnabled() const { return screen.resetButton()->isEnabled(); }
    // Counts slider positions, not units: one position is 0.05 for line height and 0.1 for
    // paragraph spacing.
    void step(SliderIndex index, int by) { screen.slider(index)->setValue(screen.slider(index)->value() + by); }

    test::ScopedDefaults scoped;
    UserDefaults& defaults = scoped.standard();
    TypeSettingsSection screen{TypeKeys::screen(), defaults};
    TypeSettingsSection print{TypeKeys::printing(), defaults};
};

TEST_F(TypeSettingsSectionTest, BookFormattingClosesParagraphGapsAndGivesThemBack)
{
    // Turning it on stores a spacing of -1.0 along with the switch. Turning it off stores 0.0, the
    // default, so Reset has nothing left to do.
    screen.bookFormatting()->toggle()->click();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("paragraphSpacing")), QVariant(-1.0));
    EXPECT_EQ(screen.readout(spacing)->text(), QStringLiteral("-1.0"));
    EXPECT_TRUE(resetEnabled());
    screen.bookFormatting()->toggle()->click();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("paragraphSpacing")), QVariant(0.0));
    EXPECT_FALSE(resetEnabled());
}

// Tab goes down the rows as they stand: the typeface, the sliders, book formatting, then Reset.
TEST_F(TypeSettingsSectionTest, TabGoesDownTheRowsInTheirOrder)
{
    // Moves one value off its default so that Reset is enabled. A disabled button takes no focus,
    // and Tab would pass it by.
    step(size, 1);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.typeface()->setFocus(Qt::TabFocusReason);
    const QList<QWidget*> expected{screen.slider(size), screen.slider(lineHeight), screen.slider(spacing),
        screen.slider(measure), screen.bookFormatting()->toggle(), screen.resetButton(), screen.typeface()};
    QList<QWidget*> stops;
    // One press for each expected stop. The list ends with the typeface, so the last press also
    // proves that the round closes.
    for (qsizetype tab = 0; tab < expected.size(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.append(QApplication::focusWidget());
    }
    EXPECT_EQ(stops, expected);
}

TEST_F(TypeSettingsSectionTest, SlidersStoreValuesOnTheirStepGrid)
{
    step(lineHeight, 1);
    // Doubles are compared exactly here, so the stored value must be the very number written 1.2,
    // without an error left over from adding steps.
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("lineHeight")), 1.2);
    EXPECT_EQ(screen.readout(lineHeight)->text(), QStringLiteral("1.20"));
    EXPECT_TRUE(resetEnabled());
    step(lineHeight, -1);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("lineHeight")), 1.15);
    EXPECT_FALSE(resetEnabled());

    // Position 0 stands for -1.0, so ten steps of 0.1 lead to 0.0 and position 13 gives 0.3.
    screen.slider(spacing)->setValue(0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("paragraphSpacing")), -1.0);
    for (int i = 0; i < 10; ++i)
        step(spacing, 1);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("paragraphSpacing")), 0.0);
    // Negative zero equals zero, so the comparison above would let it through, yet it can be
    // printed as "-0.0".
    EXPECT_FALSE(std::signbit(defaults.doubleForKey(QStringLiteral("paragraphSpacing"))));
    EXPECT_EQ(screen.readout(spacing)->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(resetEnabled());

    screen.slider(spacing)->setValue(13);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("paragraphSpacing")), 0.3);

    // Values a step or two of rounding away from the defaults still count as the defaults.
    defaults.setDouble(1.1500000000000001, QStringLiteral("lineHeight"));
    defaults.setDouble(1.1e-16, QStringLiteral("paragraphSpacing"));
    EXPECT_FALSE(resetEnabled());

    // 65 and 7 steps make 72. The store holds it as a double although the setting is read as a
    // whole number.
    step(measure, 7);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("measure")).typeId(), QMetaType::Double);
    EXPECT_EQ(TypeSettings::stored(TypeKeys::screen()).measure, 72);
}

TEST_F(TypeSettingsSectionTest, StoredValuesShowAsTheStylingUsesThem)
{
    // Each value is odd in its own way. 72.9 is cut to 72, not rounded; a size of 40 leaves the
    // slider at its end while the readout still says 40; text for the line height gives 1.00, not
    // the default 1.15; an unknown typeface selects nothing.
    defaults.setDouble(72.9, QStringLiteral("measure"));
    defaults.setDouble(40, QStringLiteral("baseSize"));
    defaults.setString(QStringLiteral("Comic Sans"), QStringLiteral("fontFamily"));
    defaults.setString(QStringLiteral("tall"), QStringLiteral("lineHeight"));
    EXPECT_EQ(TypeSettings::stored(TypeKeys::screen()).measure, 72);
    EXPECT_EQ(screen.readout(measure)->text(), QStringLiteral("72 characters"));
    EXPECT_EQ(screen.slider(size)->value(), screen.slider(size)->maximum());
    EXPECT_EQ(screen.readout(size)->text(), QStringLiteral("40 pt"));
    EXPECT_EQ(screen.readout(lineHeight)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(screen.typeface()->currentIndex(), -1);

    screen.typeface()->activated(1);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("fontFamily")), QStringLiteral("Inter"));
    EXPECT_EQ(screen.sample()->font().family(), QStringLiteral("Inter"));
    // The sample keeps its own size, although the stored base size is 40 at this point.
    EXPECT_EQ(screen.sample()->font().pixelSize(), 16);
}

TEST_F(TypeSettingsSectionTest, ResetWritesOnlyItsOwnSet)
{
    const QStringList screenKeys{"fontFamily", "baseSize", "lineHeight", "paragraphSpacing", "measure", "bookFormatting"};
    // In the order of screenKeys. Each value differs from the screen's default and from the
    // printing default, so both sections have something to reset.
    const QVariantList changed{QStringLiteral("Inter"), 14.0, 1.5, 0.5, 90.0, true};
    for (int i = 0; i < screenKeys.size(); ++i) {
        // Builds the printing key from the screen's: "baseSize" becomes "printBaseSize".
        const QString printKey = QStringLiteral("print") + screenKeys[i].left(1).toUpper() + screenKeys[i].mid(1);
        defaults.setValue(changed[i], screenKeys[i]);
        defaults.setValue(changed[i], printKey);
    }
    ASSERT_TRUE(print.resetButton()->isEnabled());
    print.resetButton()->click();
    EXPECT_FALSE(print.resetButton()->isEnabled());
    EXPECT_TRUE(resetEnabled());
    EXPECT_EQ(TypeSettings::stored(TypeKeys::printing()), TypeKeys::printing().defaults);
    // Compared as stored, so a reset of the printing set that touched a screen key would show
    // here.
    for (int i = 0; i < screenKeys.size(); ++i)
        EXPECT_EQ(defaults.objectForKey(screenKeys[i]), changed[i]) << screenKeys[i].toStdString();
    screen.resetButton()->click();
    EXPECT_EQ(TypeSettings::stored(TypeKeys::screen()), TypeKeys::screen().defaults);
}

} // namespace
} // namespace bw
