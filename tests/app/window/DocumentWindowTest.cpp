/*
 * Checks that an editor window, its document and the stored settings stay in step. Settings
 * written to the defaults must reach the window's inputs, its theme, toolbar and editor view,
 * while edits travel from the text view to the document and reloads travel back. Tests of single
 * windows use the fixture's documents and note saves by hand; those that need real files go
 * through a document controller whose autosave is kept from firing. The later tests cover the find
 * bar, the outline button and the page markers, which must break pages where the printed PDF does.
 * Some state is shared by the whole process, such as the alerts and the remembered paper, so tests
 * that change it put it back.
 */
#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/DocumentWriter.h"
#include "app/export/PrintSetup.h"
#include "app/startup/MessageBoxAlerts.h"
#include "app/window/DocumentMenus.h"
#include "app/window/EditorWindowFactory.h"
#include "app/window/MenuMnemonics.h"
#include "app/window/OutlineButton.h"
#include "app/window/StatusLine.h"
#include "app/window/WindowScheme.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/find/FindBar.h"
#include "editor/screenplay/PageMarkers.h"
#include "engine/DocumentEngine.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "export/screenplay/ScreenplayPdf.h"
#include "platform/SystemAppearance.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Windows from open() stay hidden until a test shows them, which matters because several effects,
// such as counting the document, wait for the first show.
class DocumentWindowTest : public ::testing::Test, public test::WindowFixture {};

// Looks through the menus below the menu bar, submenus included, and returns the first item whose
// visible title matches. A title used in two menus gives whichever Qt lists first; no match gives
// nullptr.
QAction* menuItem(const DocumentWindow& window, const QString& title)
{
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (MenuMnemonics::visibleText(action->text()) == title)
                return action;
    return nullptr;
}

// Drafts in the test's folder, and no autosave to race the test's own saves.
DocumentSettings settingsWithoutAutosave(const QTemporaryDir& folder)
{
    DocumentSettings settings;
    settings.draftsFolder = folder.filePath(QStringLiteral("Drafts"));
    settings.autosavePause = std::chrono::hours(1);
    settings.autosaveLatest = std::chrono::hours(1);
    return settings;
}

// A document controller that makes editor windows, with its settings and drafts in the folder and
// no autosave to race the test's own saves.
struct EditorWindows {
    // The settings file and the drafts live in the folder, so the caller's folder must outlive
    // this object. Declare the folder first.
    EditorWindows(test::WindowFixture& fixture, const QTemporaryDir& folder)
        : factory({fixture.stores.context(), fixture.usage})
        , defaults(folder.filePath(QStringLiteral("settings.json")))
        , controller(factory, defaults, settingsWithoutAutosave(folder))
    {
    }

    // Opens the file and shows its window with the keyboard; nullptr when no window came.
    DocumentWindow* open(test::WindowFixture& fixture, const QString& path)
    {
        controller.openDocuments({QUrl::fromLocalFile(path)});
        // Opening finishes later, so this waits for a first document to appear and then takes the
        // front one. It fits a controller with nothing open yet: with a document already there the
        // wait would end at once.
        if (!test::waitUntil([&] { return !controller.documents().isEmpty(); }))
            return nullptr;
        auto* window = qobject_cast<DocumentWindow*>(controller.windowOf(*controller.documents().front()));
        if (window) {
            window->show();
            fixture.focus(*window);
        }
        return window;
    }

    // Saves the document and waits for the outcome.
    bool save(AppDocument& document)
    {
        // Stays empty until the controller reports, which tells "not finished" from "failed". The
        // caller gets false for both, and true only for a save that reported success.
        std::optional<bool> saved;
        controller.save(document, [&saved](bool done) { saved = done; });
        return test::waitUntil([&] { return saved.has_value(); }) && *saved;
    }

    // The controller is built from the two members above it, so it has to stay last; it is then
    // also the first to be destroyed.
    EditorWindowFactory factory;
    UserDefaults defaults;
    AppDocumentController controller;
};

// Finds an open menu without knowing who made it, since popups are top-level widgets. Gives
// nullptr when no menu is visible.
QMenu* shownPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

TEST(WindowSchemeTest, NamedThemesFollowTheirPaletteAndTheRestFollowTheDesktop)
{
    const MarkdownTheme lightPage = MarkdownTheme::make(TypeSettings{}, ColorTheme::light());
    const MarkdownTheme darkPage = MarkdownTheme::make(TypeSettings{}, ColorTheme::dark());
    struct Case {
        const char* appTheme;
        const MarkdownTheme& theme;
        bool systemIsDark;
        bool dark;
    };
    // In each row the page and the desktop disagree, so the result shows which one was followed.
    // "auto", the unknown "sepia" and the empty name go with the desktop. "light", "dark" and
    // "amber" go with the page, so amber on a light page stays light on a dark desktop.
    const Case cases[] = {
        {"auto", lightPage, true, true},
        {"auto", darkPage, false, false},
        {"sepia", lightPage, true, true},
        {"", darkPage, false, false},
        {"light", lightPage, true, false},
        {"dark", darkPage, false, true},
        {"amber", lightPage, true, false},
        {"amber", darkPage, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowScheme::isDark(QString::fromLatin1(c.appTheme), c.theme, c.systemIsDark), c.dark)
            << c.appTheme << " on a " << (c.systemIsDark ? "dark" : "light") << " desktop";
    }
}

TEST_F(DocumentWindowTest, UnknownAppThemeBehavesAsAutoAndAmberTakesItsOwnScheme)
{
    defaults().setString(QStringLiteral("auto"), QStringLiteral("appTheme"));
    DocumentWindow& automatic = open();
    defaults().setString(QStringLiteral("sepia"), QStringLiteral("appTheme"));
    DocumentWindow& unknown = open();
    EXPECT_EQ(unknown.isDarkScheme(), automatic.isDarkScheme());
    EXPECT_EQ(unknown.isDarkScheme(), SystemAppearance::Watcher::shared().isDark());
    EXPECT_EQ(unknown.theme(), automatic.theme());

    defaults().setString(QStringLiteral("amber"), QStringLiteral("appTheme"));
    // Read straight after the setting changes, without a turn of the event loop: the open window
    // must already have rebuilt its theme.
    const MarkdownTheme amber = unknown.theme();
    EXPECT_EQ(unknown.isDarkScheme(), amber.prefersDarkAppearance);
    EXPECT_EQ(unknown.palette().color(QPalette::Window), amber.backgroundColor);
    EXPECT_EQ(unknown.inputs().theme, amber);
    // Text lighter than middle grey is expected exactly when the theme prefers a dark appearance,
    // which keeps the window text readable on its background.
    EXPECT_EQ(unknown.palette().color(QPalette::WindowText).lightnessF() > 0.5, amber.prefersDarkAppearance);
}

TEST_F(DocumentWindowTest, ScreenplayWindowUsesTheScreenplayThemeAndSetsTheControllerWhenShown)
{
    DocumentWindow& window = open(QStringLiteral("INT. HOUSE - DAY\n"), true);
    const MarkdownTheme screenplay = MarkdownTheme::current(SystemAppearance::Watcher::shared().isDark()).forScreenplay();
    EXPECT_EQ(window.inputs().theme, screenplay);
    EXPECT_EQ(window.palette().color(QPalette::Window), screenplay.backgroundColor);
    // The theme is right as soon as the window is made, but the editor turns to screenplay mode
    // only on showing, so code that runs before show() cannot count on that mode.
    EXPECT_FALSE(window.editor().isScreenplay());
    window.show();
    EXPECT_TRUE(window.editor().isScreenplay());
    EXPECT_FALSE(open(QStringLiteral("# Notes\n")).editor().isScreenplay());
}

TEST_F(DocumentWindowTest, ToolbarDisplayTogglesActOnTheirWindowUntilASprintStartsOrEnds)
{
    DocumentWindow& first = open();
    DocumentWindow& second = open();
    item(first.toolbar(), QStringLiteral("Typewriter Scrolling"))->click();
    item(first.toolbar(), QStringLiteral("Focus Highlighting"))->click();
    EXPECT_TRUE(first.inputs().typewriterScrolling);
    EXPECT_TRUE(first.inputs().focusHighlighting);
    EXPECT_TRUE(first.editorView().inputs().typewriterScrolling);
    EXPECT_FALSE(second.inputs().typewriterScrolling);
    // The click overrides the value for this window alone. Nothing is stored, which is why the
    // second window is unaffected.
    EXPECT_FALSE(defaults().hasKey(QStringLiteral("typewriterScrollingEnabled")));
    EXPECT_FALSE(defaults().hasKey(QStringLiteral("focusHighlightingEnabled")));

    // A stored default changes nothing while the override stands.
    defaults().setBool(false, QStringLiteral("typewriterScrollingEnabled"));
    EXPECT_TRUE(first.inputs().typewriterScrolling);

    // A sprint that keeps the toolbar.
    defaults().setBool(true, QStringLiteral("sprintToolbar"));
    defaults().setBool(true, QStringLiteral("sprintActive"));
    // Starting the sprint drops the window's overrides, and typewriter scrolling falls back to the
    // false stored above.
    EXPECT_FALSE(first.inputs().typewriterScrolling);
    EXPECT_FALSE(first.inputs().focusHighlighting);
    EXPECT_FALSE(first.toolbar().state().typewriterScrolling);

    item(first.toolbar(), QStringLiteral("Typewriter Scrolling"))->click();
    EXPECT_TRUE(first.inputs().typewriterScrolling);
    // The first window now has an override of true and the stored value is true as well. Ending
    // the sprint drops the override, so from here on both windows read the stored value.
    defaults().setBool(true, QStringLiteral("typewriterScrollingEnabled"));
    defaults().setBool(false, QStringLiteral("sprintActive"));
    EXPECT_TRUE(first.inputs().typewriterScrolling);
    EXPECT_TRUE(second.inputs().typewriterScrolling);
    // Overrides the stored true with false in the first window; the second goes on following the
    // stored value.
    item(first.toolbar(), QStringLiteral("Typewriter Scrolling"))->click();
    EXPECT_FALSE(first.inputs().typewriterScrolling);
    EXPECT_TRUE(second.inputs().typewriterScrolling);
}

TEST_F(DocumentWindowTest, SprintPermissionsReachTheEditor)
{
    DocumentWindow& window = open();
    defaults().setBool(true, QStringLiteral("sprintPaste"));
    // A sprint permission changes nothing by itself; the limits come with the sprint below.
    EXPECT_TRUE(window.inputs().allowsScrolling);
    defaults().setBool(true, QStringLiteral("sprintActive"));
    EXPECT_FALSE(window.inputs().allowsScrolling);
    EXPECT_TRUE(window.inputs().allowsPaste);
    EXPECT_FALSE(window.inputs().allowsEarlierParagraphs);
    // The window's inputs and the view's inputs are checked separately, because a change must be
    // passed on to the view to have an effect.
    EXPECT_FALSE(window.editorView().inputs().allowsScrolling);
    EXPECT_TRUE(window.toolbar().state().isSprinting);
    defaults().setBool(false, QStringLiteral("sprintActive"));
    EXPECT_TRUE(window.editorView().inputs().allowsScrolling);
    EXPECT_FALSE(window.toolbar().state().isSprinting);
}

TEST_F(DocumentWindowTest, WritingTheWritingHelpValueTogglesWritingHelpEitherWay)
{
    DocumentWindow& window = open();
    const QStringList keys{QStringLiteral("writingToolsEnabled"), QStringLiteral("spellingEnabled"),
        QStringLiteral("grammarEnabled"), QStringLiteral("autocompleteEnabled")};
    defaults().setBool(true, QStringLiteral("spellingEnabled"));
    defaults().setBool(true, QStringLiteral("grammarEnabled"));
    // Writing help counts as on although just spelling and grammar were switched on, so it does
    // not need all four settings.
    ASSERT_TRUE(window.writingHelp());

    // The argument does not choose the state. Help is on and true is passed, yet it goes off;
    // passing false below brings it back.
    window.setWritingHelp(true);
    EXPECT_FALSE(window.writingHelp());
    for (const QString& key : keys)
        EXPECT_FALSE(defaults().boolForKey(key)) << key.toStdString();

    window.setWritingHelp(false);
    // Coming back on restores the two settings that were on before, not all four.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("spellingEnabled")));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("grammarEnabled")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("writingToolsEnabled")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("autocompleteEnabled")));
    EXPECT_TRUE(window.toolbar().state().writingHelp);
    // The window's writes leave the counting to the toolbar switch.
    EXPECT_EQ(counted(UsageFeature::writingHelpToggle), 0);

    // Nothing remembered: all four come on.
    window.setWritingHelp(true);
    defaults().removeObjectForKey(QStringLiteral("writingHelpRemembered"));
    window.setWritingHelp(true);
    for (const QString& key : keys)
        EXPECT_TRUE(defaults().boolForKey(key)) << key.toStdString();

    item(window.toolbar(), QStringLiteral("Writing Help"))->click();
    EXPECT_FALSE(window.writingHelp());
    EXPECT_EQ(counted(UsageFeature::writingHelpToggle), 1);
}

TEST_F(DocumentWindowTest, EachThemeSettingRebuildsTheThemeBookFormattingIncluded)
{
    DocumentWindow& window = open(QStringLiteral("A paragraph.\n"));
    EXPECT_EQ(window.inputs().theme.firstLineIndent, 0);
    defaults().setBool(true, QStringLiteral("bookFormatting"));
    // Compares against zero rather than a fixed width, so the test holds whatever indent the theme
    // picks.
    EXPECT_GT(window.inputs().theme.firstLineIndent, 0);
    EXPECT_EQ(window.editorView().inputs().theme, window.theme());

    defaults().setDouble(31, QStringLiteral("baseSize"));
    // The window hands its theme on through its inputs; the two being equal shows that the inputs
    // were refreshed after the size changed.
    EXPECT_EQ(window.inputs().theme, window.theme());
    EXPECT_EQ(window.inputs().theme.bodyFont.pointSizeF(), window.theme().bodyFont.pointSizeF());
}

TEST_F(DocumentWindowTest, AppearingCountsANewOrAnOpenedDocumentOnce)
{
    DocumentWindow& untitled = open();
    // Making the window does not count. The first show does, and hiding and showing it again adds
    // nothing.
    EXPECT_EQ(counted(UsageFeature::documentNew), 0);
    untitled.show();
    untitled.hide();
    untitled.show();
    EXPECT_EQ(counted(UsageFeature::documentNew), 1);
    // The path alone makes this an opened document rather than a new one; the test writes no file
    // there.
    open(QStringLiteral("text"), false, QDir::temp().filePath(QStringLiteral("opened.md"))).show();
    EXPECT_EQ(counted(UsageFeature::documentOpened), 1);
    EXPECT_EQ(counted(UsageFeature::documentNew), 1);
}

TEST_F(DocumentWindowTest, EditsReachTheDocumentAndAReloadReachesTheEditor)
{
    DocumentWindow& window = openShown(QStringLiteral("Hello"));
    // Puts the caret after the five letters of "Hello", so the typed keys are appended.
    window.editorView().textView().setSelectedRange({5, 0});
    QTest::keyClicks(&window.editorView().textView(), QStringLiteral(" you"));
    EXPECT_EQ(documents.back()->text(), QStringLiteral("Hello you"));
    EXPECT_TRUE(documents.back()->isEdited());

    MarkdownFile reloaded(MarkdownDocument(QStringLiteral("From disk")));
    documents.back()->noteReloaded(std::move(reloaded));
    EXPECT_EQ(window.editorView().textView().text(), QStringLiteral("From disk"));
}

// The edited state as the writer finds it after each step, edits made through the editor and
// saves and reloads as the controller notes them.
TEST_F(DocumentWindowTest, TheEditedStateFollowsEditsUndoSavesAndReloads)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Edited.md"));
    // A real file is needed because the last step removes it and has the document notice.
    test::writeBytes(path, "Hello");
    DocumentWindow& window = open(QStringLiteral("Hello"), false, path);
    window.show();
    focus(window);
    AppDocument& document = *documents.back();
    MarkdownTextView& view = window.editorView().textView();
    // Moves the caret to the end first, so each step appends wherever the step before left the
    // selection.
    const auto type = [&view](const QString& keys) {
        view.setSelectedRange({view.text().size(), 0});
        QTest::keyClicks(&view, keys);
    };
    // Notes a save of the current text without writing the file, as the controller does when its
    // write is done.
    const auto save
        = [&document] { document.noteWritten(document.filePath(), document.fileType(), document.document()); };
    const auto reload
        = [&document](const QString& text) { document.noteReloaded(MarkdownFile(MarkdownDocument(text))); };
    // Holds the text as it was when a save began, so later steps can end that save after more
    // typing.
    std::optional<MarkdownDocument> writing;

    // The rows form one continuous story: each starts from the text, undo history and saved state
    // left by the row above, so inserting or reordering rows changes what the later ones should
    // expect.
    const struct {
        const char* name;
        std::function<void()> step;
        const char* text;
        bool edited;
    } steps[] = {
        {"opened", [] {}, "Hello", false},
        {"typed", [&] { type(QStringLiteral(" you")); }, "Hello you", true},
        {"undone back to the saved text", [&] { view.undoAction()->trigger(); }, "Hello", false},
        {"redone", [&] { view.redoAction()->trigger(); }, "Hello you", true},
        {"saved", save, "Hello you", false},
        {"undone past the save", [&] { view.undoAction()->trigger(); }, "Hello", true},
        {"redone to the save", [&] { view.redoAction()->trigger(); }, "Hello you", false},
        {"typed and deleted again",
            [&] {
                // The text ends up equal to the saved one, so the document is unedited even though
                // two edits were made. The state compares texts and does not count changes.
                type(QStringLiteral("!"));
                QTest::keyClick(&view, Qt::Key_Backspace);
            },
            "Hello you", false},
        {"a save starts", [&] { writing = document.document(); }, "Hello you", false},
        {"typed while it writes", [&] { type(QStringLiteral("!")); }, "Hello you!", true},
        {"the save ends", [&] { document.noteWritten(path, document.fileType(), *writing); }, "Hello you!", true},
        {"what it wrote comes back", [&] { QTest::keyClick(&view, Qt::Key_Backspace); }, "Hello you", false},
        {"typed again", [&] { type(QStringLiteral(" there")); }, "Hello you there", true},
        {"saved amid typing",
            [&] {
                // The save takes "Hello you there now" and the "!" comes after it began. When it
                // ends, the document is still edited, because the text has one character more than
                // the file. The next row undoes once and must lose just the "!", so the start of a
                // write has to separate the undo steps; otherwise " now" could go with it.
                type(QStringLiteral(" now"));
                writing = document.document();
                document.noteWriteStarted();
                type(QStringLiteral("!"));
                document.noteWritten(path, document.fileType(), *writing);
            },
            "Hello you there now!", true},
        {"undone to what it wrote", [&] { view.undoAction()->trigger(); }, "Hello you there now", false},
        {"reverted", [&] { reload(QStringLiteral("Hello you")); }, "Hello you", false},
        {"another program wrote", [&] { reload(QStringLiteral("From disk")); }, "From disk", false},
        {"the writer's text comes from outside",
            [&] { document.setDocument(MarkdownDocument(QStringLiteral("From a draft"))); }, "From a draft", true},
        {"the saved text comes from outside",
            [&] { document.setDocument(MarkdownDocument(QStringLiteral("From disk"))); }, "From disk", false},
        {"autosaved in place after typing",
            [&] {
                type(QStringLiteral("."));
                save();
            },
            "From disk.", false},
        {"the file went away",
            [&] {
                // The text is unchanged, yet the document becomes edited, because no file holds it
                // any more.
                QFile::remove(path);
                document.followFile();
            },
            "From disk.", true},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(document.text(), QString::fromUtf8(s.text)) << s.name;
        // The view and the document are compared after each step, so a change that reached only
        // one of them is caught at the step that caused it.
        EXPECT_EQ(view.text(), document.text()) << s.name;
        EXPECT_EQ(document.isEdited(), s.edited) << s.name;
    }
}

// While the writer types, nothing outside the editor holds its text: each key changes the string
// where it stands rather than copying it whole, and a save reads the editor's text as typed.
TEST_F(DocumentWindowTest, TypingLeavesTheEditorsTextUnsharedAndASaveWritesWhatWasTyped)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Long.md"));
    QString text;
    for (int paragraph = 0; paragraph < 400; ++paragraph)
        text += QStringLiteral("Paragraph %1 has a few words in it.\n\n").arg(paragraph);
    test::writeBytes(path, text.toUtf8());
    EditorWindows windows(*this, folder);
    DocumentWindow* window = windows.open(*this, path);
    ASSERT_NE(window, nullptr);
    AppDocument& document = *windows.controller.documents().front();
    // The first count holds a snapshot of the text until it arrives.
    ASSERT_TRUE(test::waitUntil([&] { return !window->statusLine().text().isEmpty(); }));

    MarkdownTextView& view = window->editorView().textView();
    const DocumentEngine& engine = window->editorView().coordinator().engine();
    // The window's document is the editor's, read where it is, and the saved text becomes a copy
    // of its own: neither holds the editor's text, so not even the first key copies all of it.
    EXPECT_EQ(&document.document(), &engine.document());
    // Taking the separate copy of the saved text happens later, so the test waits for it.
    EXPECT_TRUE(test::waitUntil([&] { return !document.savedText().isSharedWith(engine.string()); }));
    // "Paragraph " has ten characters, so the caret stands right before the number: the first two
    // keys give "Paragraph xy200".
    const qsizetype middle = text.indexOf(QStringLiteral("Paragraph 200")) + 10;
    view.setSelectedRange({middle, 0});
    // The first keys grow the string's room.
    for (const char key : {'x', 'y'}) {
        QTest::keyClick(&view, key);
        // Anything that would take a share of the string after a key gets its turn here, so the
        // next key would have to copy the text and be noticed.
        QApplication::processEvents();
    }
    text.insert(middle, QStringLiteral("xy"));
    const QString keys = QStringLiteral("typed on");
    // A shared string is copied at its exact size, one changed in place grows room ahead.
    ASSERT_GE(engine.string().capacity() - engine.string().size(), keys.size());
    // Changed in place, the text moves within its own block at most: each key's string overlaps
    // the one before, which a copy, made while the old one still lives, never does.
    QStringView before = engine.string();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QTest::keyClick(&view, keys[i].toLatin1());
        QApplication::processEvents();
        const QStringView after = engine.string();
        EXPECT_TRUE(after.begin() < before.end() && before.begin() < after.end()) << "key " << i;
        before = after;
    }
    // The caret stood after "xy", so the keys belong two characters further on: "Paragraph xytyped
    // on200".
    text.insert(middle + 2, keys);
    EXPECT_EQ(document.text(), text);
    EXPECT_TRUE(document.isEdited());

    EXPECT_TRUE(windows.save(document));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    EXPECT_FALSE(document.isEdited());
    // Nor the first key after a save.
    EXPECT_EQ(document.savedText(), text);
    EXPECT_TRUE(test::waitUntil([&] { return !document.savedText().isSharedWith(engine.string()); }));
}

TEST_F(DocumentWindowTest, UndoAfterASaveComesBackToTheSavedText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Draft.md"));
    test::writeBytes(path, "One.");
    EditorWindows windows(*this, folder);
    DocumentWindow* window = windows.open(*this, path);
    ASSERT_NE(window, nullptr);
    AppDocument& document = *windows.controller.documents().front();
    MarkdownTextView& view = window->editorView().textView();
    // The caret goes after the four characters of "One.".
    view.setSelectedRange({4, 0});
    QTest::keyClicks(&view, QStringLiteral(" Two"));

    ASSERT_TRUE(windows.save(document));
    QTest::keyClicks(&view, QStringLiteral(" Three"));
    EXPECT_TRUE(document.isEdited());

    // Sent to the window as a shortcut, so the route from the keyboard to undo is tested as well.
    // One undo takes " Three" away and stops at the saved text, so the save must have ended the
    // undo step before it.
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document.text(), QStringLiteral("One. Two"));
    EXPECT_FALSE(document.isEdited());
    // A second undo goes behind the save. The file still holds "One. Two", so the document is
    // edited again although this is the text it was opened with.
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document.text(), QStringLiteral("One."));
    EXPECT_TRUE(document.isEdited());
}

TEST_F(DocumentWindowTest, TheControllersWindowsAreEditorWindowsOnTheirDocuments)
{
    QTemporaryDir folder;
    EditorWindowFactory factory({stores.context(), usage});
    const DocumentSettings settings = settingsWithoutAutosave(folder);
    UserDefaults controllerDefaults(folder.filePath(QStringLiteral("settings.json")));
    AppDocumentController controller(factory, controllerDefaults, settings);

    AppDocument* document = controller.newDocument();
    ASSERT_NE(document, nullptr);
    auto* window = qobject_cast<DocumentWindow*>(controller.windowOf(*document));
    ASSERT_NE(window, nullptr);
    // The count comes with showing, so it also proves that the controller showed the window by
    // itself.
    EXPECT_EQ(counted(UsageFeature::documentNew), 1);
    focus(*window);
    QTest::keyClicks(&window->editorView().textView(), QStringLiteral("Draft"));
    EXPECT_EQ(document->text(), QStringLiteral("Draft"));
    // The modified mark in the title may follow the edit a little later, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return window->isWindowModified(); }));
    EXPECT_TRUE(window->toolbar().state().fileURL.isEmpty());
}

TEST_F(DocumentWindowTest, AnAutosaveFailureWaitsForAPauseAndAlertsOncePerCauseWhileEveryKeyReachesTheText)
{
    QTemporaryDir folder;
    EditorWindowFactory factory({stores.context(), usage});
    DocumentSettings settings;
    // Every draft write fails the same way: a plain file stands where the drafts folder goes.
    test::writeBytes(folder.filePath(QStringLiteral("Blocker")), "not a folder");
    settings.draftsFolder = folder.filePath(QStringLiteral("Blocker/Drafts"));
    // The timers are not to run out by themselves: the test fires each one when it wants, and in
    // the order it wants.
    settings.autosavePause = std::chrono::hours(1);
    settings.autosaveLatest = std::chrono::hours(1);
    UserDefaults controllerDefaults(folder.filePath(QStringLiteral("settings.json")));
    AppDocumentController controller(factory, controllerDefaults, settings);
    MessageBoxAlerts alerts;
    Alerts* const previousAlerts = Alerts::shared();
    Alerts::setShared(&alerts);
    // Declared after the alerts, so it runs before they are destroyed and the shared pointer does
    // not outlive the object it names.
    const auto restoreAlerts = qScopeGuard([previousAlerts] { Alerts::setShared(previousAlerts); });

    AppDocument* document = controller.newDocument();
    auto* window = qobject_cast<DocumentWindow*>(controller.windowOf(*document));
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The writer and the two timers are children of the document. The timers have the same type
    // and are told apart by their object names.
    auto* writer = document->findChild<DocumentWriter*>();
    auto* pause = document->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
    auto* latest = document->findChild<QTimer*>(AppDocumentController::autosaveLatestTimerName);
    ASSERT_TRUE(writer && pause && latest);
    // Only visible boxes count: a closed alert may still be a child of the window until it is
    // deleted.
    const auto alertsShown = [&] {
        QList<QMessageBox*> shown;
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible())
                shown.append(box);
        return shown;
    };
    // The timer's autosave, run to its end.
    const auto autosaveBy = [&](QTimer* timer) {
        // QTimer's timeout is a private signal that outside code cannot emit directly, so it is
        // invoked by name.
        QMetaObject::invokeMethod(timer, "timeout");
        ASSERT_TRUE(test::waitUntil([&] { return !writer->isWriting(); }));
        // The write has ended by now; this turn lets an alert that is due appear before the caller
        // looks for one.
        QApplication::processEvents();
    };
    QString typed;
    // Keys go to the window, so an alert that took the focus would swallow them. The collected
    // string is what the document should hold if no letter was lost.
    const auto type = [&](const char* keys) {
        for (const char* key = keys; *key; ++key)
            QTest::keyClick(window->windowHandle(), *key);
        typed += QString::fromLatin1(keys);
    };

    // Typing goes on through failures of the autosave that comes at the latest.
    for (const char* words : {"Keys ", "keep ", "coming "}) {
        type(words);
        autosaveBy(latest);
        EXPECT_TRUE(alertsShown().isEmpty()) << words;
    }
    type("in.");
    EXPECT_EQ(document->text(), typed);

    // The writer pauses: the failure is told once.
    autosaveBy(pause);
    const QList<QMessageBox*> shown = alertsShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), "The document “Untitled” could not be saved.");
    shown[0]->done(0);
    EXPECT_TRUE(test::waitUntil([&] { return alertsShown().isEmpty(); }));

    // The same cause, under a new staging name each time, is not told again.
    type(" More");
    // Both timers fire with unsaved text waiting, so the write really fails again each time; the
    // silence comes from the repeated cause and not from a skipped save.
    autosaveBy(latest);
    autosaveBy(pause);
    EXPECT_TRUE(alertsShown().isEmpty());
    EXPECT_EQ(document->text(), typed);
}

TEST_F(DocumentWindowTest, FindItemsDriveTheFindBarUnlessASprintWithdrawsTheToolbar)
{
    QTemporaryDir folder;
    EditorWindowFactory factory({stores.context(), usage});
    UserDefaults controllerDefaults(folder.filePath(QStringLiteral("settings.json")));
    AppDocumentController controller(factory, controllerDefaults);
    DocumentWindow& window = openShown(QStringLiteral("one **two** one two\n"));
    // The shell commands are left empty because the test triggers nothing but the find items.
    new DocumentMenus(window, *documents.back(), controller, ShellCommands{});
    QAction* find = menuItem(window, QStringLiteral("Find…"));
    QAction* next = menuItem(window, QStringLiteral("Find Next"));
    QAction* previous = menuItem(window, QStringLiteral("Find Previous"));
    ASSERT_TRUE(find && next && previous);
    EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));

    MarkdownTextView& text = window.editorView().textView();
    find->trigger();
    FindBar& bar = text.findBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(counted(UsageFeature::find), 1);
    QTest::keyClicks(bar.findChild<QLineEdit*>(QStringLiteral("findField")), QStringLiteral("two"));
    // The search runs as the letters are typed. In "one **two** one two" the first "two" starts at
    // 6, behind the asterisks, and the second at 16.
    EXPECT_EQ(text.selectedRange(), (TextRange{6, 3}));
    next->trigger();
    EXPECT_EQ(text.selectedRange(), (TextRange{16, 3}));
    // Going past the last match wraps to the first, and going back from the first wraps to the
    // last.
    next->trigger();
    EXPECT_EQ(text.selectedRange(), (TextRange{6, 3}));
    previous->trigger();
    EXPECT_EQ(text.selectedRange(), (TextRange{16, 3}));
    // Opening the find bar counts as one use; stepping through the matches adds none.
    EXPECT_EQ(counted(UsageFeature::find), 1);

    defaults().setBool(true, QStringLiteral("sprintActive"));
    for (QAction* item : {find, next, previous})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // The sprint is still running, so the items must come back as soon as the toolbar is allowed
    // and not wait for its end.
    defaults().setBool(true, QStringLiteral("sprintToolbar"));
    for (QAction* item : {find, next, previous})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
}

TEST_F(DocumentWindowTest, OutlineButtonShowsWithHeadingsAndOpensTheOutlineBesideItself)
{
    DocumentWindow& window = openShown(QStringLiteral("Plain words.\n"));
    OutlineButton& button = window.outlineButton();
    EXPECT_FALSE(button.isVisible());
    MarkdownTextView& text = window.editorView().textView();
    text.setSelectedRange({0, 0});
    // Typed in front of "Plain words.", and Return then splits the line, so the heading stands
    // alone and the button appears from editing, without a reload.
    QTest::keyClicks(&text, QStringLiteral("# Top"));
    QTest::keyClick(&text, Qt::Key_Return);
    ASSERT_TRUE(button.isVisible());
    // The viewport and the button have different parents, so the corner of the text is mapped into
    // the coordinates that the button is placed in.
    const QPoint content = text.viewport()->mapTo(button.parentWidget(), QPoint(0, 0));
    EXPECT_EQ(button.geometry(), QRect(content + QPoint(16, 16), QSize(32, 32)));

    button.click();
    QMenu* menu = shownPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 1);
    // The menu opens to the right of the button, level with its top: 32 for the button's width and
    // 8 for the gap.
    EXPECT_EQ(menu->pos(), button.mapToGlobal(QPoint(32 + 8, 0)));
    menu->close();
    QCoreApplication::processEvents();

    // The find bar takes the top of the text, and the button moves down with the content.
    text.performFindAction(FindAction::showFindInterface);
    QCoreApplication::processEvents();
    const QPoint lowered = text.viewport()->mapTo(button.parentWidget(), QPoint(0, 0));
    EXPECT_GT(lowered.y(), content.y());
    EXPECT_EQ(button.pos(), lowered + QPoint(16, 16));
}

TEST_F(DocumentWindowTest, RestingOnTheOutlineButtonOpensTheOutlineOnceAndPassingOverDoesNot)
{
    DocumentWindow& window = openShown(QStringLiteral("# One\n\n## Two\n"));
    OutlineButton& button = window.outlineButton();
    ASSERT_TRUE(button.isVisible());
    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), button.mapToGlobal(QPointF(16, 16)));
    QEvent leave(QEvent::Leave);

    // A rest of no time at all: whatever is still waiting opens on the next turn.
    button.setHoverDelay(std::chrono::milliseconds(0));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_TRUE(button.isAboutToOpen());
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isAboutToOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPopup(), nullptr);

    // A synthesized event does not move the pointer. The cursor is put on the button so that it
    // truly rests there when the menu opens and closes.
    QCursor::setPos(enter.globalPosition().toPoint());
    QApplication::sendEvent(&button, &enter);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownPopup() != nullptr; }, 10000));
    EXPECT_FALSE(button.isHovering());
    // One entry for each of the two headings.
    EXPECT_EQ(shownPopup()->actions().size(), 2);
    shownPopup()->close();

    // Closed with the pointer still resting there, the outline stays closed, though the button
    // is entered again: the pointer must come back to open it.
    QApplication::sendEvent(&button, &enter);
    // The button keeps in mind that the outline was closed under a resting pointer, so this second
    // enter starts no wait. The leave event below clears that.
    EXPECT_FALSE(button.isAboutToOpen());
    QApplication::sendEvent(&button, &leave);
    QEnterEvent back(QPointF(20, 16), QPointF(20, 16), button.mapToGlobal(QPointF(20, 16)));
    QApplication::sendEvent(&button, &back);
    EXPECT_TRUE(button.isAboutToOpen());
    ASSERT_TRUE(QTest::qWaitFor([] { return shownPopup() != nullptr; }, 10000));
    shownPopup()->close();
}

// Remembers the paper as the print dialog does when the writer accepts it.
void choosePaper(QPageSize::PageSizeId paper)
{
    QPrinter printer;
    // PDF output needs no installed printer, so the layout can be set on any machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The margins are in points, the layout's default unit, so 72 is one inch on each side.
    printer.setPageLayout(QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72)));
    // This changes what the whole process remembers, so a test that calls it has to restore the
    // earlier layout.
    PrintSetup::shared().remember(printer);
}

// The first line of each page after the first, as the window's page markers show them.
QStringList markedPageStarts(const DocumentWindow& window)
{
    // Ends the wait before paginating by hand, so the test does not depend on how long that wait
    // is.
    window.editorView().coordinator().pageMarkers().endPause();
    // Every pagination started has returned and its result reached the view.
    do {
        // Handling the events may start another pagination, so the loop repeats until the pool is
        // idle after they have been handled.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
    const QString text = window.editorView().textView().text();
    QStringList starts;
    for (const PageMarker& marker : window.editorView().textView().canvas().pageMarkers)
        starts << text.mid(marker.location, text.indexOf(u'\n', marker.location) - marker.location);
    return starts;
}

// The text of each page after the first of the PDF on that paper, its characters run together:
// the PDF reader gives them one by one.
QStringList printedPages(const QString& text, QPageSize::PageSizeId paper)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script.pdf"));
    ScreenplayPdf::write(text, QStringLiteral("Script"), QPageSize(paper), path);
    QPdfDocument pdf;
    EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
    QStringList pages;
    // Starts at index 1, the second page, to match the markers: the first page has none.
    for (int page = 1; page < pdf.pageCount(); ++page)
        pages << pdf.getAllText(page).text().remove(QRegularExpression(QStringLiteral("\\s")));
    return pages;
}

// The paper chosen in the print dialog is the one every open screenplay window pages on: a page of
// 55 lines on Letter and 59 on A4, each page beginning where the PDF's does.
TEST_F(DocumentWindowTest, PageMarkersFollowThePaperChosenForPrinting)
{
    const QPageLayout before = PrintSetup::shared().pageLayout();
    // Puts the remembered paper back even when an assertion ends the test early.
    const auto restore = qScopeGuard([&] {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(before);
        PrintSetup::shared().remember(printer);
    });
    // A heading, then one-line paragraphs a blank line apart: two rows each.
    QString text = QStringLiteral("INT. HOUSE - DAY\n\n");
    for (int line = 1; line <= 100; ++line)
        text += QStringLiteral("Line %1.\n\n").arg(line);
    DocumentWindow& shown = open(text, true);
    shown.show();
    // Left hidden on purpose: a window that is not on screen must change its pages along with the
    // visible one.
    DocumentWindow& hidden = open(text, true);

    // A4 comes again after Letter, so the paper has to change in both directions and a window
    // stuck on its first choice would fail.
    const struct {
        QPageSize::PageSizeId paper;
        QStringList starts;
    } papers[] = {
        {QPageSize::A4, {"Line 30.", "Line 60.", "Line 90."}},
        {QPageSize::Letter, {"Line 28.", "Line 56.", "Line 84."}},
        {QPageSize::A4, {"Line 30.", "Line 60.", "Line 90."}},
    };
    for (const auto& paper : papers) {
        choosePaper(paper.paper);
        for (const DocumentWindow* window : {&shown, &hidden}) {
            const QStringList marked = markedPageStarts(*window);
            EXPECT_EQ(marked, paper.starts) << QPageSize(paper.paper).name().toStdString();
            const QStringList printed = printedPages(text, paper.paper);
            // Asserted rather than expected, because the loop below uses one index for both lists.
            ASSERT_EQ(printed.size(), marked.size());
            for (qsizetype page = 0; page < marked.size(); ++page)
                EXPECT_TRUE(printed[page].startsWith(QString(marked[page]).remove(u' ')))
                    << marked[page].toStdString() << " does not begin page " << page + 2;
        }
    }
}

} // namespace
} // namespace bw
