#include "AppTestSupport.h"
#include "SettingsRig.h"

#include "app/settings/EditorSettingsSection.h"
#include "app/settings/OfflineHelperRow.h"
#include "app/settings/InterfaceSettingsSection.h"
#include "app/settings/OfflineSettingsSection.h"
#include "app/settings/SprintSettingsSection.h"
#include "app/settings/SwitchRow.h"
#include "app/settings/ThemeSettingsSection.h"
#include "app/settings/TypeSettingsSection.h"
#include "app/settings/WritingAssistanceSection.h"
#include "settings/SprintKeys.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"
#include "styling/theme/MarkdownTheme.h"
#include "support/ScreenResolution.h"
#include "support/TestOutput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace bw {
namespace {

using namespace std::chrono_literals;

// GoogleTest makes a new fixture object for each test, so stored values, recorded calls and counts
// start afresh. Members are built from top to bottom and destroyed in reverse: the window is made
// from the rig and is gone before the rig's defaults and tools are.
class SettingsWindowTest : public ::testing::Test {
protected:
    // Finds a section by its type alone, and dereferences the result, so the section must exist.
    // It suits sections that occur once; TypeSettingsSection stands on two pages and has to be
    // looked up from its page.
    template<typename Section> Section& section() { return *window->findChild<Section*>(); }
    static bool isOn(SwitchRow* row) { return row->toggle()->isChecked(); }
    SprintSettingsSection& sprint() { return section<SprintSettingsSection>(); }
    // Rows are found by their visible title, colon included, so a reworded label must be changed
    // here as well.
    QCheckBox* sprintSwitch(const char* title) { return sprint().row(QString::fromUtf8(title))->toggle(); }

    test::SettingsRig rig;
    std::unique_ptr<SettingsWindow> window = rig.makeWindow();
};

// Nothing is stored, so what the controls show comes from the defaults. The checks at the end
// catch a control that writes while it is being filled in, which would turn a default into a
// stored choice.
TEST_F(SettingsWindowTest, AnEmptyStoreShowsEveryDefaultAndShowingWritesNothing)
{
    // The answer is in place before the window shows, and names another app. That the query was
    // really made is checked near the end.
    rig.xdgMime.answer({"query", "default", "text/markdown"}, "other.desktop\n");
    window->show();
    auto& interface = section<InterfaceSettingsSection>();
    auto& assistance = section<WritingAssistanceSection>();
    auto& editor = section<EditorSettingsSection>();
    // Both pages hold a section of this type. A search from the window would return the same one
    // twice, and the printing values would never be looked at.
    auto& screen = *window->page(QStringLiteral("Editor"))->findChild<TypeSettingsSection*>();
    auto& print = *window->page(QStringLiteral("Printing"))->findChild<TypeSettingsSection*>();
    // Folds one section into a list so that a single comparison covers it. Readouts 0 to 3 are
    // size, line height, paragraph spacing and measure; "no reset" means the button is disabled,
    // as it should be while the values equal the defaults.
    const auto typeReadouts = [](TypeSettingsSection& type) {
        return QStringList{type.typeface()->currentText(), type.readout(0)->text(), type.readout(1)->text(),
            type.readout(2)->text(), type.readout(3)->text(), type.bookFormatting()->toggle()->isChecked() ? "on" : "off",
            type.resetButton()->isEnabled() ? "reset" : "no reset"};
    };
    // The shown values are read while the table is built. The typeface appears as "Serif", the
    // list's own label, although the setting holds a family name. The comment name stays empty and
    // offers the fallback as placeholder text, so the fallback is not taken for something the
    // writer typed.
    const struct {
        const char* control;
        QVariant shown;
        QVariant expected;
    } cases[] = {
        {"Theme:", section<ThemeSettingsSection>().picker()->currentText(), "Auto"},
        {"Fade the toolbar while typing:", isOn(interface.fadeout()), true},
        {"Show character and word count:", isOn(interface.statistics()), true},
        {"Check for updates automatically:", isOn(interface.automaticChecks()), true},
        {"Share usage data:", isOn(interface.shareUsage()), true},
        {"Siri AI:", isOn(assistance.row(0)), false},
        {"Spell check:", isOn(assistance.row(1)), false},
        {"Grammar check:", isOn(assistance.row(2)), false},
        {"Autocomplete and autocorrect:", isOn(assistance.row(3)), false},
        {"Typewriter scrolling:", isOn(editor.typewriterScrolling()), false},
        {"Focus highlighting:", isOn(editor.focusHighlighting()), false},
        {"Writing prompt switch", editor.promptSwitch()->isChecked(), true},
        {"Writing prompt:", editor.prompt()->text(), "Write like nobody's reading."},
        {"Name on comments:", QStringList{editor.commentAuthor()->text(), editor.commentAuthor()->placeholderText()},
            QStringList{"", "Ada Lovelace"}},
        {"Ask before going offline:", isOn(section<OfflineSettingsSection>().findChild<SwitchRow*>()), true},
        {"Writing sprint length:", sprint().length()->text(), "25 minutes"},
        {"Editor type", typeReadouts(screen),
            QStringList{"Serif", "20 pt", "1.15", "0.0", "65 characters", "off", "no reset"}},
        {"Printing type", typeReadouts(print),
            QStringList{"Serif", "12 pt", "1.00", "0.0", "80 characters", "off", "no reset"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.control;

    // Some switches are titled by what they hide or block, and show the opposite of the stored
    // flag. sprintStatistics is false by default, so "Hide character and word count:" is on. That
    // leaves Offline as the only switch that is off.
    QStringList sprintSwitches;
    for (SwitchRow* row : sprint().rows()) {
        if (!isOn(row))
            sprintSwitches.append(row->title());
    }
    EXPECT_EQ(sprintSwitches, QStringList{"Offline:"});
    // The list above names only switches that are off, so a row that had vanished while on would
    // go unnoticed without this count.
    EXPECT_EQ(sprint().rows().size(), 11);

    // The tool is called some time after show(). Waiting for the call means the store is checked
    // after that work has begun, not just after the window has appeared.
    ASSERT_TRUE(test::waitUntil([&] { return rig.xdgMime.calls().size() == 1; }));
    EXPECT_TRUE(rig.defaults.keys().isEmpty());
    EXPECT_TRUE(rig.shareUsageChanges.empty());
    // The whole list is compared, so counting the same opening twice would fail as surely as not
    // counting it.
    EXPECT_EQ(rig.counted, std::vector<UsageFeature>{UsageFeature::settingsOpened});
}

TEST_F(SettingsWindowTest, ControlsWriteTheWritersChangesAndFollowChangesMadeElsewhere)
{
    // Counts changes to the store from any source. The three writes that follow must leave it at
    // exactly 3; a control that answered an outside change by writing its value back would push it
    // higher.
    QSignalSpy writes(&rig.defaults, &UserDefaults::changed);
    // A sprint ending restores a setting while the window is open.
    rig.defaults.setBool(true, QStringLiteral("sprintStatistics"));
    // False is also what the absent key reads as, so the switch stays off. The click further down
    // therefore turns it on and stores true.
    rig.defaults.setBool(false, QStringLiteral("spellingEnabled"));
    rig.defaults.setString(QStringLiteral("Grace"), QStringLiteral("commentAuthor"));
    // The stored flag is true, meaning the count is shown during a sprint, so the switch that
    // hides it has to be off.
    EXPECT_FALSE(sprintSwitch("Hide character and word count:")->isChecked());
    EXPECT_EQ(section<EditorSettingsSection>().commentAuthor()->text(), QStringLiteral("Grace"));
    EXPECT_EQ(writes.count(), 3);

    // This switch starts on because sprintPaste is absent and reads as false. One click turns the
    // block off, which is stored as true: the key says whether pasting is allowed.
    sprintSwitch("Block paste:")->click();
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintPaste")), QVariant(true));
    section<WritingAssistanceSection>().row(1)->toggle()->click();
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("spellingEnabled")), QVariant(true));
}

TEST_F(SettingsWindowTest, TurningUsageSharingOffWritesItAndForgetsOnce)
{
    // Sharing is on while nothing is stored, so a single click turns it off. The store gets false
    // and the rig records one call with false.
    section<InterfaceSettingsSection>().shareUsage()->toggle()->click();
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("shareUsageData")), QVariant(false));
    EXPECT_EQ(rig.shareUsageChanges, std::vector<bool>{false});
    // A change made elsewhere is shown, not acted on again.
    rig.defaults.setBool(true, QStringLiteral("shareUsageData"));
    EXPECT_TRUE(section<InterfaceSettingsSection>().shareUsage()->toggle()->isChecked());
    EXPECT_EQ(rig.shareUsageChanges, std::vector<bool>{false});
}

TEST_F(SettingsWindowTest, ThemeChoiceSetsTheSchemeAndAnUnknownNameShowsAuto)
{
    QComboBox* picker = section<ThemeSettingsSection>().picker();
    // No theme has this name. The picker falls back to Auto, but the stored text must stay as it
    // was: showing a value the window does not know is no reason to overwrite it.
    rig.defaults.setString(QStringLiteral("sepia"), QStringLiteral("appTheme"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(rig.defaults.stringForKey(QStringLiteral("appTheme")), QStringLiteral("sepia"));
    // With Auto the system decides, and the rig's system is light until systemIsDark is set
    // further down.
    EXPECT_FALSE(window->isDarkScheme());

    // QComboBox sends activated only when the user picks an entry, not when code sets the index.
    // Emitting it by hand therefore takes the path of a real choice, the one that writes to the
    // store.
    picker->activated(picker->findText(QStringLiteral("Dark")));
    EXPECT_EQ(rig.defaults.stringForKey(QStringLiteral("appTheme")), QStringLiteral("dark"));
    EXPECT_TRUE(window->isDarkScheme());
    EXPECT_EQ(window->palette().color(QPalette::Window), MarkdownTheme::current(false).backgroundColor);

    // From here the system is dark. A stored "light" still has to win over it, and "auto" has to
    // take the system's answer, so the two writes give opposite results with the same system.
    rig.systemIsDark = true;
    rig.defaults.setString(QStringLiteral("light"), QStringLiteral("appTheme"));
    EXPECT_FALSE(window->isDarkScheme());
    rig.defaults.setString(QStringLiteral("auto"), QStringLiteral("appTheme"));
    EXPECT_TRUE(window->isDarkScheme());
}

TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseTheWindowAndCtrlQQuits)
{
    // The window is shown again on each turn because the turn before closed it. Closing only hides
    // it here; the same object is used again.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        window->show();
        window->activateWindow();
        // Shortcuts work only in the active window, and activation comes later from the window
        // system. Without the wait the key could arrive too early and be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(window.get(), keys);
        EXPECT_FALSE(window->isVisible()) << keys.toString().toStdString();
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The rig counts the request to quit, so the test program itself keeps running.
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(rig.quits, 1);
}

// Tab goes round the page tabs and the shown page's controls, and stops nowhere the writer cannot
// see: the first Tab from the page tabs reaches the page's first control.
TEST_F(SettingsWindowTest, TabStopsOnlyAtThePageTabsAndTheControlsShown)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* const pageTabs = window->tabs()->tabBar();
    for (int index = 0; index < window->tabs()->count(); ++index) {
        window->tabs()->setCurrentIndex(index);
        QWidget* const page = window->tabs()->currentWidget();
        const std::string title = window->tabs()->tabText(index).toStdString();
        // Focus starts on the page tabs, which gives the round a known beginning; it is complete
        // when focus comes back to them.
        pageTabs->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), pageTabs) << title;
        QList<QWidget*> stops;
        // The limit of 100 ends the loop if Tab gets caught among a few widgets and never returns
        // to the page tabs. The check after the loop then fails, where an endless loop would hang
        // the run.
        do {
            // Sent to whichever widget holds the focus at that moment, since the previous press
            // has moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.append(QApplication::focusWidget());
        } while (stops.last() != pageTabs && stops.size() < 100);
        ASSERT_EQ(stops.last(), pageTabs) << title;
        // The last stop is the page tabs themselves, which lie outside the page and would fail the
        // checks below.
        stops.removeLast();
        // If Tab came straight back to the page tabs, the list would be empty and the loop below
        // would pass without checking anything.
        ASSERT_FALSE(stops.isEmpty()) << title;
        for (QWidget* stop : stops) {
            // The page is a scroll area and can take the focus itself, where the writer would see
            // no control marked, so it is ruled out separately.
            EXPECT_NE(stop, page) << title;
            EXPECT_TRUE(page->isAncestorOf(stop)) << title << " " << stop->metaObject()->className();
        }
    }
}

// Lightness apart, 0 to 255.
int contrast(QColor a, QColor b)
{
    return std::abs(a.lightness() - b.lightness());
}

// In either scheme every control, the drop-down lists' popups included, is drawn in it: dark
// grounds under light text in dark, and a check box's box stands out from the page.
TEST_F(SettingsWindowTest, EveryControlFollowsTheAppearanceInLightAndDark)
{
    for (const bool dark : {false, true}) {
        // Set through the store rather than the picker, so the window has to follow a change made
        // outside it.
        rig.defaults.setString(dark ? QStringLiteral("dark") : QStringLiteral("light"), QStringLiteral("appTheme"));
        ASSERT_EQ(window->isDarkScheme(), dark);
        window->show();
        // The pictures are for looking at; nothing here compares them. The loop ends on Editor, so
        // that page's check boxes are the visible ones in the last check.
        for (const QString& title : {QStringLiteral("General"), QStringLiteral("Editor")}) {
            window->showPage(title);
            window->grab().save(
                test::outputPath(QStringLiteral("settings-%1-%2.png").arg(title, dark ? "dark" : "light")));
        }
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // A drop-down list opens in a popup of its own. Its view is added by hand so that it is
        // checked although the list has never been opened.
        for (QComboBox* list : window->findChildren<QComboBox*>())
            widgets.append(list->view());
        for (QWidget* widget : widgets) {
            const QPalette palette = widget->palette();
            // Below 128 counts as dark, and the answer has to match the scheme. A ground of
            // lightness 40 gives true, which is right in dark and a failure in light.
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button})
                EXPECT_EQ(palette.color(ground).lightness() < 128, dark)
                    << widget->metaObject()->className() << " role " << int(ground);
            // Text must stand more than half the range from its ground: lightness 220 on 40 is 180
            // apart and passes, 150 on 40 is 110 apart and fails.
            EXPECT_GT(contrast(palette.color(QPalette::Active, QPalette::Text), palette.color(QPalette::Base)), 128)
                << widget->metaObject()->className();
        }
        // A palette can be right while the box as drawn still melts into the page, so here the
        // painted pixels are measured. Boxes on pages not shown are passed over.
        for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
            if (!box->isVisible())
                continue;
            const QImage picture = box->grab().toImage();
            const QColor page = window->palette().color(QPalette::Window);
            int strongest = 0;
            // Only a square at the left edge is scanned, as wide as the widget is high, because
            // the box stands there. In a widget 200 by 20 that is x from 0 to 19, so a label
            // further right cannot pass for the box.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < std::min(picture.width(), picture.height()); ++x)
                    strongest = std::max(strongest, contrast(picture.pixelColor(x, y), page));
            EXPECT_GT(strongest, 30) << box->accessibleName().toStdString() << (dark ? " dark" : " light");
        }
        window->hide();
    }
}

// Run alone, or by the test below at twice the resolution: every value stands whole inside its
// page, with the longest it can show.
TEST_F(SettingsWindowTest, ValuesShowWholeAtThisResolution)
{
    // Zero means no particular resolution was asked for and the check is left out. In a child run
    // it proves that the resolution really took effect; otherwise the test would pass at the wrong
    // one.
    if (const int expected = test::expectedResolution()) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), expected);
    }
    // The longest values are stored before the window shows, so the pages are laid out with them
    // from the start.
    rig.defaults.setDouble(TypeSettings::maximumMeasure, TypeKeys::screen().measure);
    rig.defaults.setDouble(TypeSettings::maximumMeasure, TypeKeys::printing().measure);
    rig.defaults.setInteger(SprintKeys::longestMinutes, SprintKeys::minutes);
    // The widest sample of the typefaces.
    rig.defaults.setString(QStringLiteral("IBM Plex Mono"), TypeKeys::screen().fontFamily);
    rig.defaults.setString(QStringLiteral("IBM Plex Mono"), TypeKeys::printing().fontFamily);
    window->show();
    // Counts the labels that pass the filter below. Without the check at the end, a change of font
    // could leave no label to look at and the test would still pass.
    int checkedValues = 0;
    for (int i = 0; i < window->tabs()->count(); ++i) {
        window->tabs()->setCurrentIndex(i);
        // A page that has just become current may still have layout work waiting in the event
        // queue. The sizes read below would be the old ones if it were not done first.
        QCoreApplication::processEvents();
        auto* page = qobject_cast<QScrollArea*>(window->tabs()->widget(i));
        ASSERT_TRUE(page);
        const QRect shown = page->viewport()->rect();
        for (QLabel* value : page->findChildren<QLabel*>()) {
            // Values are told from other labels by their fixed-pitch font. QFontInfo describes the
            // font in actual use, not the one asked for, so a missing typeface can change what is
            // counted.
            if (!value->isVisible() || !QFontInfo(value->font()).fixedPitch() || value->text().isEmpty())
                continue;
            ++checkedValues;
            // Whole inside every widget that holds it, up to the page's visible part.
            for (QWidget* holder = value->parentWidget(); holder != page; holder = holder->parentWidget()) {
                // The label's place is turned into the holder's own coordinates, where the
                // holder's area starts at 0, 0. A label 80 wide at x 30 in a holder 100 wide would
                // reach 110 and fail. Any widget on the way up can cut it off, so the check is
                // repeated at each level.
                const QRect place(value->mapTo(holder, QPoint(0, 0)), value->size());
                const QRect room = holder == page->viewport() ? shown : holder->rect();
                EXPECT_TRUE(room.contains(place))
                    << value->text().toStdString() << " in " << holder->metaObject()->className() << " on "
                    << page->objectName().toStdString();
            }
            // The typeface's sample may be cut at the page's edge.
            if (value->text() != QStringLiteral("Pack my box with five dozen liquor jugs")) {
                // Lying inside its holders is not enough: the label itself may be narrower than
                // its text and cut it short.
                EXPECT_GE(value->contentsRect().width(), value->fontMetrics().horizontalAdvance(value->text()))
                    << value->text().toStdString();
            }
        }
        window->grab().save(
            test::outputPath(QStringLiteral("settings-values-%1-%2dpi.png")
                                 .arg(page->objectName())
                                 .arg(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()))));
    }
    // At least the four readouts of the screen's and the printing's type.
    EXPECT_GE(checkedValues, 8);
}

// An application takes its screen's resolution when it starts, so each one gets a process of its
// own that runs the test above. 96 dpi is 100 percent and 192 dpi is 200.
TEST(SettingsWindowScale, ValuesShowWholeAt100And200Percent)
{
    for (const int dpi : {96, 192}) {
        const test::ChildRun run
            = test::runAtResolution(dpi, QStringLiteral("SettingsWindowTest.ValuesShowWholeAtThisResolution"));
        // The child's output is added to the message, because its own failed checks are not
        // otherwise seen in this run.
        EXPECT_EQ(run.exitCode, 0) << dpi << " dpi:\n" << run.output.toStdString();
    }
}

TEST_F(SettingsWindowTest, TextFieldsTakeOneShortLine)
{
    auto& editor = section<EditorSettingsSection>();
    const struct {
        QLineEdit* field;
        const char* key;
    } fields[] = {{editor.prompt(), "writingPrompt"}, {editor.commentAuthor(), "commentAuthor"}};
    for (const auto& f : fields) {
        f.field->clear();
        // Three kinds of line break are pasted, and each has to become one space. The pair in
        // "reader,\r\nhello" counts as a single break and gives "reader, hello" with one space,
        // not two.
        QGuiApplication::clipboard()->setText(QStringLiteral("Dear\nreader,\r\nhello\u2028there"));
        f.field->paste();
        EXPECT_EQ(rig.defaults.stringForKey(QString::fromLatin1(f.key)), QStringLiteral("Dear reader, hello there"));
        // Selecting first makes the paste replace the text. Otherwise the 24 characters already
        // there would stay and the result would not be 500 times x.
        f.field->selectAll();
        QGuiApplication::clipboard()->setText(QString(800, u'x'));
        f.field->paste();
        EXPECT_EQ(rig.defaults.stringForKey(QString::fromLatin1(f.key)), QString(500, u'x')) << f.key;
    }
    // The switch is on by default, so this click turns the prompt off. Its text field is disabled
    // with it.
    editor.promptSwitch()->click();
    EXPECT_FALSE(editor.prompt()->isEnabled());
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("writingPromptEnabled")), QVariant(false));
}

TEST_F(SettingsWindowTest, SprintLengthShowsTheLengthTheSprintUsesAndStepsWithinItsRange)
{
    // One minute is below the range the buttons allow, but it is the case that needs the singular.
    EXPECT_EQ(SprintSettingsSection::lengthText(1), QStringLiteral("1 minute"));
    // Out-of-range lengths show as the nearest end: 0 as 5 and 500 as 180, with the button that
    // would go further disabled. Text is no length at all and gives the default of 25, while 40 is
    // shown as stored.
    const struct {
        QVariant stored;
        const char* shown;
        bool canShorten;
        bool canLengthen;
    } cases[] = {
        {qint64(0), "5 minutes", false, true},
        {qint64(500), "180 minutes", true, false},
        {QStringLiteral("later"), "25 minutes", true, true},
        {qint64(40), "40 minutes", true, true},
    };
    for (const auto& c : cases) {
        rig.defaults.setValue(c.stored, QStringLiteral("sprintMinutes"));
        EXPECT_EQ(sprint().length()->text(), QString::fromLatin1(c.shown)) << c.shown;
        EXPECT_EQ(sprint().shorter()->isEnabled(), c.canShorten) << c.shown;
        EXPECT_EQ(sprint().longer()->isEnabled(), c.canLengthen) << c.shown;
    }
    // One step is 5 minutes, so 175 goes to 180, the upper end, and the button for longer is
    // disabled at once.
    rig.defaults.setInteger(175, QStringLiteral("sprintMinutes"));
    sprint().longer()->click();
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintMinutes")), QVariant(qint64(180)));
    EXPECT_FALSE(sprint().longer()->isEnabled());
    // The step starts from the length shown, not the one stored. 0 shows as 5, so the result is
    // 10; adding to the stored 0 would give 5 and the click would seem to do nothing.
    rig.defaults.setInteger(0, QStringLiteral("sprintMinutes"));
    sprint().longer()->click();
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintMinutes")), QVariant(qint64(10)));
}

TEST(FilesSettingsSection, AsksXdgMimeAndRereadsAfterEveryAttempt)
{
    const QStringList query{"query", "default", "text/markdown"};
    const QStringList makeDefault{"default", "com.osterlaine.brellonwick.desktop", "text/markdown"};
    // The answers end in a newline, which must not spoil the comparison of names. In the last case
    // the name is right but the tool reports failure, and then the answer does not count.
    const struct {
        const char* name;
        QByteArray answer;
        int status;
        const char* shown;
    } cases[] = {
        {"ours", "com.osterlaine.brellonwick.desktop\n", 0, "open in Brellonwick"},
        {"another", "gedit.desktop\n", 0, "open in another app"},
        {"failing", "com.osterlaine.brellonwick.desktop\n", 1, "open in another app"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        test::FakeTool xdgMime(folder.path(), QStringLiteral("xdg-mime"));
        xdgMime.answer(query, c.answer, c.status);
        xdgMime.answer(makeDefault, {}, 4, "no permission\n");
        FilesSettingsSection files({xdgMime.path(), 3000ms});
        // The spy is connected before show(), which leads to the first reading, so that its signal
        // cannot be missed.
        QSignalSpy refreshed(&files, &FilesSettingsSection::refreshed);
        files.show();
        ASSERT_TRUE(refreshed.wait(5000)) << c.name;
        EXPECT_EQ(files.state()->text(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(files.button()->isEnabled(), !files.isDefault()) << c.name;
        if (files.isDefault())
            continue;
        // Setting fails; the state read afterwards is what shows.
        xdgMime.clearCalls();
        files.button()->click();
        ASSERT_TRUE(refreshed.wait(5000)) << c.name;
        // The whole list is compared: first the attempt, then a fresh query, and nothing else. The
        // query follows even though the attempt failed, so the row shows what the system says and
        // not what was asked of it.
        EXPECT_EQ(xdgMime.calls(), QList<QStringList>({makeDefault, query})) << c.name;
        EXPECT_EQ(files.state()->text(), QString::fromLatin1(c.shown)) << c.name;
    }
}

TEST_F(SettingsWindowTest, PagesAreFixedWidthAndBoundedByTheScreen)
{
    // With no screen height to go by, the bound is the same 790 that a height of 900 gives.
    EXPECT_EQ(SettingsWindow::maximumPageHeight(900), 790);
    EXPECT_EQ(SettingsWindow::maximumPageHeight(std::nullopt), 790);
    QStringList titles;
    for (int i = 0; i < window->tabs()->count(); ++i) {
        titles.append(window->tabs()->tabText(i));
        EXPECT_EQ(window->tabs()->widget(i)->width(), SettingsWindow::pageWidth);
        EXPECT_LE(window->tabs()->widget(i)->height(),
            SettingsWindow::maximumPageHeight(QGuiApplication::primaryScreen()->availableGeometry().height()));
    }
    // Titles are also what page() and showPage() search by, so renaming one affects those calls
    // too. Printing is third here, which is index 2 below.
    EXPECT_EQ(titles, QStringList({"General", "Editor", "Printing", "Offline", "Writing Sprint"}));
    window->showPage(QStringLiteral("Printing"));
    EXPECT_EQ(window->tabs()->currentIndex(), 2);
}

TEST(SprintSettings, OfflineNeedsTheHelper)
{
    // A helper switched on for other users only hangs up on this one.
    const struct {
        QByteArray status;
        bool recorded;
    } cases[] = {{"enabled\n", true}, {"enabled\n", false}, {"disabled\n", true}};
    // Both conditions are needed: the helper enabled and this user recorded. The table has the one
    // case that meets both and two that each miss one. Status and record are set before the window
    // is made, so it never sees another state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString() + (c.recorded ? "recorded" : "not recorded"));
        test::SettingsRig rig;
        rig.offline.setStatus(c.status);
        if (!c.recorded)
            rig.offline.forgetTheUser();
        const auto window = rig.makeWindow();
        QCheckBox* offline = window->findChild<SprintSettingsSection*>()->row(QStringLiteral("Offline:"))->toggle();
        offline->click();
        if (c.status == "enabled\n" && c.recorded) {
            // In the good case nothing should appear, and that can only be judged once the tools
            // have finished. Checked right after the click, an alert still to come would be
            // missed.
            ASSERT_TRUE(test::waitForToolsOf(rig.offline.registration));
            EXPECT_TRUE(rig.offline.alerts.shown.empty());
            EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintOffline")), QVariant(true));
            continue;
        }
        ASSERT_TRUE(rig.offline.alerts.waitFor(1));
        EXPECT_EQ(rig.offline.alerts.shown[0].message, QStringLiteral("Offline is not set up yet."));
        rig.offline.alerts.press(1);
        // The switch was clicked on, so it has to be taken back in both places: false in the
        // store, and the control off to match.
        EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintOffline")), QVariant(false));
        EXPECT_FALSE(offline->isChecked());
    }
}

TEST(SprintSettings, AnotherCopyIsToldWhatTheHelperRowSaysAndKeepsOfflineOff)
{
    test::SettingsRig rig;
    rig.offline.setStatus("disabled\n");
    rig.offline.serveOnlyTheInstalledCopy();
    const auto window = rig.makeWindow();
    QCheckBox* offline = window->findChild<SprintSettingsSection*>()->row(QStringLiteral("Offline:"))->toggle();
    ASSERT_FALSE(offline->isChecked());
    offline->click();
    // Checked without waiting, unlike the alert in the test above: this refusal must come straight
    // from the click, as no tool has to be asked first.
    ASSERT_EQ(rig.offline.alerts.shown.size(), 1u);
    EXPECT_EQ(rig.offline.alerts.shown[0].message, SprintSettingsSection::anotherCopyTitle);
    // The alert repeats the helper row's caption, so the window cannot give two different
    // explanations.
    EXPECT_EQ(rig.offline.alerts.shown[0].informative, window->findChild<OfflineHelperRow*>()->content().caption);
    EXPECT_EQ(rig.defaults.objectForKey(QStringLiteral("sprintOffline")), QVariant(false));
    EXPECT_FALSE(offline->isChecked());
    // The refusal comes before any attempt: no tool is left running and pkexec, which would ask
    // for rights, was never called.
    EXPECT_FALSE(rig.offline.toolRunning());
    EXPECT_TRUE(rig.offline.pkexec.calls().isEmpty());
}

} // namespace
} // namespace bw
