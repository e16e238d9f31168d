/*
 * Checks when a toolbar's items are enabled, what their tooltips say, what a press counts as
 * usage, and how the text format popover opens and closes. Most tests work on a toolbar over an
 * EditorController and a fake host, and first attach the host and report readiness, since the Text
 * Format, Markdown and Find items stay disabled without it. The popover's handling of keys and
 * mouse presses is tested in a full document window. Usage counts collect in the fixture, where
 * the tests read them back with counted().
 */
#include "WindowTestSupport.h"
#include "app/export/ShareMenu.h"
#include "editor/coordinator/EditorCommandHost.h"
#include "editor/coordinator/EditorController.h"
#include "editor/format/TextFormatPopover.h"

#include "sessions/WritingStarted.h"

#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>

namespace bw {
namespace {

// Stands in for the editor view: it offers no text view, ignores commands and records only how
// often the find bar was asked for.
class FakeHost final : public QObject, public EditorCommandHost {
public:
    int findShown = 0;

    std::optional<TextView> textView() const override { return std::nullopt; }
    const MarkdownDocument& document() const override { return m_document; }
    const PositionedRanges& codeRanges() const override { return m_code; }
    void endComposition() override { }
    void applyCommand(const ProposedChange&) override { }
    bool endTypingStyle(const QString&) override { return false; }
    bool hasHeadings() const override { return false; }
    void editComment() override { }
    void editLink() override { }
    void insertMedia() override { }
    void showOutline() override { }
    void showFindInterface() override { ++findShown; }

private:
    // Kept as members because document() and codeRanges() return references.
    MarkdownDocument m_document;
    PositionedRanges m_code;
};

class EditorToolbarTest : public ::testing::Test, public test::WindowFixture {
protected:
    // The editor's counts go to the same usage store that the toolbar gets, so a press counted by
    // both would show up as 2.
    EditorController editor{[this](UsageFeature feature) { usage.count(feature); }, &defaults()};
    FakeHost host;
    EditorToolbar toolbar{editor, usage};

    // Reads the items anew on each call; a map taken before a change does not follow it.
    std::map<std::string, bool> enabledItems() const
    {
        std::map<std::string, bool> enabled;
        for (const char* title : {"Text Format", "Writing Help", "Typewriter Scrolling", "Focus Highlighting",
                 "Markdown", "Writing Sprint", "Share", "Find"})
            enabled[title] = item(toolbar, QString::fromLatin1(title))->isEnabled();
        return enabled;
    }
};

TEST_F(EditorToolbarTest, ItemsAreEnabledByReadinessSprintAndSavedFile)
{
    const QUrl saved = QUrl::fromLocalFile(QStringLiteral("/tmp/saved.md"));
    struct Case {
        const char* name;
        bool ready;
        bool sprinting;
        QUrl fileURL;
        std::map<std::string, bool> enabled;
    };
    // Readiness governs Text Format, Markdown and Find, and a saved file governs Share. The
    // writing aids and the sprint item need neither, but a sprint disables all eight, even with a
    // ready editor and a saved file.
    const Case cases[] = {
        {"not ready", false, false, saved,
            {{"Text Format", false}, {"Writing Help", true}, {"Typewriter Scrolling", true},
                {"Focus Highlighting", true}, {"Markdown", false}, {"Writing Sprint", true}, {"Share", true},
                {"Find", false}}},
        {"ready and saved", true, false, saved,
            {{"Text Format", true}, {"Writing Help", true}, {"Typewriter Scrolling", true},
                {"Focus Highlighting", true}, {"Markdown", true}, {"Writing Sprint", true}, {"Share", true},
                {"Find", true}}},
        {"untitled", true, false, QUrl(),
            {{"Text Format", true}, {"Writing Help", true}, {"Typewriter Scrolling", true},
                {"Focus Highlighting", true}, {"Markdown", true}, {"Writing Sprint", true}, {"Share", false},
                {"Find", true}}},
        {"sprint without the toolbar", true, true, saved,
            {{"Text Format", false}, {"Writing Help", false}, {"Typewriter Scrolling", false},
                {"Focus Highlighting", false}, {"Markdown", false}, {"Writing Sprint", false}, {"Share", false},
                {"Find", false}}},
    };
    for (const Case& c : cases) {
        editor.setHost(&host);
        editor.setReady(c.ready);
        // Built after readiness was set, so the toolbar has to read the present value, as no
        // change will reach it. The next test covers the other order.
        EditorToolbar fresh(editor, usage);
        EditorToolbar::State state;
        state.fileURL = c.fileURL;
        state.isSprinting = c.sprinting;
        fresh.setState(state);
        std::map<std::string, bool> enabled;
        // The whole map is compared at once, so a failure prints the state of all items together
        // with the case's name.
        for (const auto& [title, expected] : c.enabled)
            enabled[title] = item(fresh, QString::fromStdString(title))->isEnabled();
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
    // A default state has no file, so the tooltip of the disabled Share item gives the reason;
    // with a file it returns to the plain title.
    EditorToolbar::State untitled;
    toolbar.setState(untitled);
    EXPECT_EQ(
        item(toolbar, QStringLiteral("Share"))->toolTip(), QStringLiteral("Save this document before sharing it."));
    untitled.fileURL = saved;
    toolbar.setState(untitled);
    EXPECT_EQ(item(toolbar, QStringLiteral("Share"))->toolTip(), QStringLiteral("Share"));
    EXPECT_EQ(toolbar.shareMenu().showInFileManagerAction()->text(), QStringLiteral("Show in File Manager"));
}

TEST_F(EditorToolbarTest, ReadinessArrivingLaterEnablesTheEditorItems)
{
    // No host is attached and readiness was not reported yet. The same toolbar must then follow
    // the change without being rebuilt.
    EXPECT_FALSE(enabledItems()["Find"]);
    editor.setHost(&host);
    editor.setReady(true);
    EXPECT_TRUE(enabledItems()["Find"]);
    EXPECT_TRUE(enabledItems()["Markdown"]);
}

TEST_F(EditorToolbarTest, EachTogglePressCountsItsFeatureOnceAndAnnouncesTheNewValue)
{
    struct Case {
        const char* title;
        UsageFeature feature;
        const char* whileOff;
        const char* whileOn;
    };
    // The tooltip names what the next press will do, so it reads "Turn on" while the feature is
    // off.
    const Case cases[] = {
        {"Typewriter Scrolling", UsageFeature::typewriterToggle, "Turn on typewriter scrolling",
            "Turn off typewriter scrolling"},
        {"Focus Highlighting", UsageFeature::focusToggle, "Turn on focus highlighting", "Turn off focus highlighting"},
        {"Markdown", UsageFeature::markdownToggle, "Show the Markdown", "Hide the Markdown"},
        {"Writing Help", UsageFeature::writingHelpToggle, "Turn on Writing Help", "Turn off Writing Help"},
    };
    editor.setHost(&host);
    editor.setReady(true);
    QSignalSpy typewriter(&toolbar, &EditorToolbar::typewriterScrollingPressed);
    // Two presses bring each toggle back to off. Both directions count, hence 1 after the first
    // press and 2 after the second.
    for (const Case& c : cases) {
        QToolButton* toggle = item(toolbar, QString::fromLatin1(c.title));
        EXPECT_EQ(toggle->toolTip(), QString::fromUtf8(c.whileOff)) << c.title;
        toggle->click();
        EXPECT_EQ(counted(c.feature), 1) << c.title;
        EXPECT_EQ(toggle->toolTip(), QString::fromUtf8(c.whileOn)) << c.title;
        toggle->click();
        EXPECT_EQ(counted(c.feature), 2) << c.title;
    }
    // The spy saw the whole loop, but only the Typewriter Scrolling case emits this signal: once
    // with true when turned on, once with false when turned off.
    ASSERT_EQ(typewriter.count(), 2);
    EXPECT_EQ(typewriter.at(0).at(0).toBool(), true);
    EXPECT_EQ(typewriter.at(1).at(0).toBool(), false);
}

TEST_F(EditorToolbarTest, FindCountsAndShowsTheEditorsFindBar)
{
    editor.setHost(&host);
    editor.setReady(true);
    item(toolbar, QStringLiteral("Find"))->click();
    EXPECT_EQ(counted(UsageFeature::find), 1);
    EXPECT_EQ(host.findShown, 1);
}

TEST_F(EditorToolbarTest, OpeningTheTextFormatPopoverCountsAndClosingItWithTheSameButtonDoesNot)
{
    editor.setHost(&host);
    editor.setReady(true);
    QToolButton* button = item(toolbar, QStringLiteral("Text Format"));
    button->click();
    ASSERT_TRUE(toolbar.showsTextFormat());
    EXPECT_TRUE(toolbar.textFormatPopover()->windowFlags() & Qt::Popup);
    EXPECT_EQ(counted(UsageFeature::textFormatPanel), 1);
    // Closing leaves the count at 1; only the next opening raises it to 2.
    button->click();
    EXPECT_FALSE(toolbar.showsTextFormat());
    EXPECT_EQ(counted(UsageFeature::textFormatPanel), 1);
    button->click();
    EXPECT_EQ(counted(UsageFeature::textFormatPanel), 2);
    // A sprint that withdraws the toolbar closes it.
    toolbar.setState({QUrl(), true});
    EXPECT_FALSE(toolbar.showsTextFormat());
}

TEST_F(EditorToolbarTest, ThePopoverOfAWindowAtTheScreensLeftEdgeStaysOnTheScreen)
{
    editor.setHost(&host);
    editor.setReady(true);
    // The available geometry leaves out space taken by panels, so the popover must avoid those as
    // well as the screen's edge.
    const QRect room = toolbar.screen()->availableGeometry();
    // Puts the toolbar in the corner, where a popover placed without regard to the edge could
    // reach past it.
    toolbar.move(room.topLeft());
    toolbar.show();
    item(toolbar, QStringLiteral("Text Format"))->click();
    ASSERT_TRUE(toolbar.showsTextFormat());
    EXPECT_TRUE(room.contains(toolbar.textFormatPopover()->geometry()))
        << toolbar.textFormatPopover()->geometry().x() << " on a screen from " << room.left();
}

TEST_F(EditorToolbarTest, TypingInTheEditorClosesTheOpenPopoverAndTypes)
{
    DocumentWindow& window = openShown();
    QToolButton* button = item(window.toolbar(), QStringLiteral("Text Format"));
    // Anchored under its button.
    button->click();
    ASSERT_TRUE(window.toolbar().showsTextFormat());
    TextFormatPopover* popover = window.toolbar().textFormatPopover();
    // Both positions are in screen coordinates: the popover's top must not lie above the button's
    // lower edge.
    EXPECT_GE(popover->pos().y(), button->mapToGlobal(QPoint(0, button->height())).y());
    // The key goes to the popover's own window, which has the keyboard while it is open. The "a"
    // in the document shows that the key closed the popover and was passed on to the editor.
    QTest::keyClick(popover->windowHandle(), Qt::Key_A);
    EXPECT_FALSE(window.toolbar().showsTextFormat());
    EXPECT_EQ(window.editorView().textView().text(), QStringLiteral("a"));

    button->click();
    ASSERT_TRUE(window.toolbar().showsTextFormat());
    // The shared announcement that writing has begun closes the popover too, without a key event
    // reaching it.
    WritingStarted::shared().post();
    EXPECT_FALSE(window.toolbar().showsTextFormat());

    // A press on its own button closes the popup and is not replayed to open it again.
    button->click();
    ASSERT_TRUE(window.toolbar().showsTextFormat());
    // Earlier steps have already counted openings, so the check compares with the value of this
    // moment.
    const qint64 opened = counted(UsageFeature::textFormatPanel);
    // Sent to the window and not through button->click(), which would skip the popup's own mouse
    // handling. The position is therefore given in the window's coordinates.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
    EXPECT_FALSE(window.toolbar().showsTextFormat());
    EXPECT_EQ(counted(UsageFeature::textFormatPanel), opened);
}

} // namespace
} // namespace bw
