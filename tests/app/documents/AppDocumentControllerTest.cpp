/*
 * Drives a live document controller through opening, saving, autosaving, closing, quitting and
 * restoring drafts, then checks what came of it on disk, in the windows and in the alerts. Each
 * test builds a ControllerHarness, which supplies the folders, the settings and a fake alert
 * recorder, and sets files up with writeBytes. Settings are changed before start(), and a test
 * that plays out a second run destroys the controller and calls start() again over the same
 * folders. Much of the controller's work ends later in the event loop, so tests poll with
 * waitUntil or collect a callback's result, while checks made straight after a call pin down what
 * must already have happened by then. Failing disks are played by capping the size of the files
 * this process may write, and other programs by writing to a document's file behind the
 * controller's back.
 */
#include "app/documents/AppDocumentController.h"

#include "AppTestSupport.h"
#include "app/documents/DocumentOpenDialog.h"
#include "app/documents/DocumentSaveDialog.h"
#include "app/documents/DocumentWriter.h"
#include "app/documents/DraftDocuments.h"
#include "app/startup/AlertText.h"
#include "app/startup/MessageBoxAlerts.h"
#include "document/files/MarkdownFileType.h"
#include "support/ScopedUmask.h"

#include <QDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace bw;
using bw::test::bytesOf;
using bw::test::ControllerHarness;
using bw::test::membersOf;
using bw::test::waitUntil;
using bw::test::writeBytes;

namespace {

// Another program replaces the file. It is dated a minute on: made within the file system's clock
// tick of the open, the change would carry the open's time, and the same size passes unnoticed.
void replaceLater(const QString& path, const QByteArray& bytes)
{
    // With the path emptied first, the bytes land in a newly made file, as when another program
    // deletes and rewrites it, and not in the file the controller opened.
    QFile::remove(path);
    writeBytes(path, bytes);
    QFile changed(path);
    // Setting a file's time needs it open. ReadWrite leaves the content alone, where WriteOnly by
    // itself would truncate the bytes just written.
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
}

// Polls the application's top-level widgets until a visible one of the wanted class turns up, and
// gives null when the wait runs out, so callers assert on the result before using it. Hidden
// dialogs are passed over, because one closed earlier may still exist. Should several be visible,
// the last in the list is returned. The caller does not own the dialog.
template<typename Dialog> Dialog* openDialog()
{
    Dialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// Caps the size of every file this process writes, as a full disk would, and lifts the cap again.
class FileSizeCap {
public:
    // Lowers the limit for the whole process, so whatever the test itself writes while the object
    // lives is capped too. With a cap of 4, the three bytes "old" still fit, while a longer text
    // is cut off with a write error. Keep the object in the smallest scope that covers the write
    // meant to fail.
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default the system ends a process that writes past the limit. With the signal
        // ignored, the write fails with an error instead, which is what the controller has to cope
        // with. This comes before the limit is lowered, so there is no moment when a capped write
        // could kill the test run.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered. The hard limit keeps its old value, because an ordinary
        // process may raise its soft limit back up to the hard one but cannot raise the hard one
        // again.
        const rlimit capped{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    // Undoes the constructor in reverse: the limit goes back up before the signal gets its old
    // handler, so no write meets the cap while the default action is in force.
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit when it was destroyed, lifting the cap while the first
    // object still counts on it.
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    // The limit found at construction, put back by the destructor. Caps nested inside one another
    // therefore unwind correctly, the inner one restoring the outer one's value.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Finds the real message boxes on the screen, for the test that swaps the fake alerts for
// MessageBoxAlerts. Boxes already closed but not yet deleted are left out by the visibility check,
// so the size of the list tells how many questions the user faces.
QList<QMessageBox*> boxesOnScreen()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// Reduces recorded alerts to their messages in the order shown, so that one comparison with a list
// checks the wording, the order and that no further alert came.
QStringList messages(const std::vector<test::FakeAlerts::Shown>& shown)
{
    QStringList result;
    for (const auto& alert : shown)
        result << alert.message;
    return result;
}

} // namespace

// One file reached by three ways, its path, a symbolic link to it and a URL without a scheme, must
// give a single document. The recent list must also lead with the file's own name although the
// link was opened after it.
TEST(AppDocumentController, OpensAFileOnceEvenThroughALink)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Notes.md"), "# Notes\n");
    QFile::link(harness.docs("Notes.md"), harness.docs("Link.md"));

    AppDocument* first = harness.open(harness.docs("Notes.md"));
    AppDocument* second = harness.open(harness.docs("Link.md"));
    // This URL is built from the bare path and so has no "file" scheme, unlike those made with
    // fromLocalFile. It must still be taken as the local file already open, and end without an
    // error.
    controller.openDocument(QUrl(harness.docs("Notes.md")), [](const auto& error) { EXPECT_FALSE(error); });

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(first->text(), "# Notes\n");
    EXPECT_EQ(controller.recentDocumentURLs().value(0), QUrl::fromLocalFile(harness.docs("Notes.md")));
    EXPECT_TRUE(harness.alerts.said.empty());
}

// Runs through the ways an item can fail to be a document, and holds the controller to one alert
// for each, with a reason in its informative text and no half-opened document left behind.
TEST(AppDocumentController, RefusesWhatIsNoDocumentWithOneErrorNamingIt)
{
    ControllerHarness harness;
    // The cap sits one below the size of Big.md, which has 1001 bytes, so the refusal is tested
    // right at the edge. The other files are far smaller and are refused for other reasons.
    harness.settings.sizeCap = 1000;
    AppDocumentController& controller = harness.start();
    // These are Latin-1 bytes. In UTF-8 the byte E9 opens a three-byte sequence, and the space
    // after it cannot continue one, so the text does not decode.
    writeBytes(harness.docs("Latin.md"), "Caf\xe9 cr\xe8me\n");
    QDir().mkpath(harness.docs("Folder"));
    writeBytes(harness.docs("Big.md"), QByteArray(1001, 'a'));
    // Has the name and the info.json of a text bundle but no text member, so there is nothing to
    // show as a document.
    writeBytes(harness.docs("Hollow.textbundle/info.json"), "{}");

    const struct {
        QUrl url;
        // What the alert calls the item: the last part of the path for a local file, but the whole
        // address for a remote one.
        QString name;
    } cases[] = {
        {QUrl::fromLocalFile(harness.docs("Latin.md")), "Latin.md"},
        {QUrl::fromLocalFile(harness.docs("Folder")), "Folder"},
        {QUrl::fromLocalFile(harness.docs("Big.md")), "Big.md"},
        {QUrl::fromLocalFile(harness.docs("Hollow.textbundle")), "Hollow.textbundle"},
        {QUrl::fromLocalFile(harness.docs("Missing.md")), "Missing.md"},
        {QUrl(QStringLiteral("https://example.com/Remote.md")), "https://example.com/Remote.md"},
    };
    for (const auto& c : cases) {
        // The recorder keeps what earlier rounds said, so it is emptied for the count below to
        // speak of this case alone.
        harness.alerts.said.clear();
        controller.openDocuments({c.url});
        ASSERT_EQ(harness.alerts.said.size(), 1u) << c.name.toStdString();
        EXPECT_EQ(harness.alerts.said[0].message, QStringLiteral("The document “%1” could not be opened.").arg(c.name));
        EXPECT_FALSE(harness.alerts.said[0].informative.isEmpty()) << c.name.toStdString();
        EXPECT_TRUE(controller.documents().isEmpty()) << c.name.toStdString();
    }
}

// One unreadable file in a selection must not stop the files after it. The good ones keep their
// order in the selection, so documents()[1] is the third file, with the refused second one leaving
// no gap.
TEST(AppDocumentController, OpensTheGoodFilesOfASelection)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("One.md"), "one");
    // The byte FF occurs nowhere in valid UTF-8, so this file cannot be read as text.
    writeBytes(harness.docs("Two.md"), "\xff\xfe");
    writeBytes(harness.docs("Three.fountain"), "INT. HOUSE - DAY\n");

    controller.openDocuments({QUrl::fromLocalFile(harness.docs("One.md")), QUrl::fromLocalFile(harness.docs("Two.md")),
        QUrl::fromLocalFile(harness.docs("Three.fountain"))});

    EXPECT_EQ(messages(harness.alerts.said), QStringList{"The document “Two.md” could not be opened."});
    ASSERT_EQ(controller.documents().size(), 2);
    EXPECT_TRUE(controller.windowOf(*controller.documents()[0])->isVisible());
    EXPECT_TRUE(controller.documents()[1]->isScreenplay());
}

// Opens a screenplay and then a Markdown document, to show that nothing of the first leaks into
// the second: not its type, its starting text or its assets object.
TEST(AppDocumentController, NewScreenplayThenMarkdown)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    MarkdownFile::newScreenplayText = QStringLiteral("Title: Pilot\nAuthor: Me\n\n");
    // Both members are static, so they are shared by whatever document is made next and must be
    // set before the screenplay is opened. By the end the flag has to be false again, or a later
    // new document could come out as a screenplay.
    MarkdownFile::nextIsScreenplay = true;

    // The call hands back a wider document type, so the cast both reaches the AppDocument members
    // and yields null, caught by the assertion below, if something else was made.
    auto* screenplay = qobject_cast<AppDocument*>(controller.openUntitledDocument(MarkdownFileType::fountain()).document);
    AppDocument* markdown = controller.newDocument();

    ASSERT_NE(screenplay, nullptr);
    EXPECT_TRUE(screenplay->isScreenplay());
    EXPECT_EQ(screenplay->text(), MarkdownFile::newScreenplayText);
    EXPECT_EQ(screenplay->fileType(), ContentType::fountain);
    EXPECT_FALSE(markdown->isScreenplay());
    EXPECT_TRUE(markdown->text().isEmpty());
    EXPECT_EQ(markdown->file().textFileName, "text.markdown");
    EXPECT_NE(markdown->assets(), screenplay->assets());
    EXPECT_FALSE(MarkdownFile::nextIsScreenplay);
    EXPECT_TRUE(screenplay->isDraft() && markdown->isDraft());
    // The second untitled document gets a number. The "[*]" is Qt's placeholder for the modified
    // mark: windowTitle() returns it as it stands, whether or not the mark shows, which is why the
    // titles compared in these tests carry it.
    EXPECT_EQ(controller.windowOf(*markdown)->windowTitle(), "Untitled 2[*]");
    // A type that stands for no kind of document is refused with an exception, not with an alert
    // or an empty document.
    EXPECT_THROW(controller.openUntitledDocument(ContentType::data), FileError);
}

// Asks for 200 by 100, less than the minimum in both directions, so the size that results is the
// minimum itself, 600 by 300.
TEST(AppDocumentController, WindowsKeepTheirMinimumContentSize)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    QWidget* window = controller.windowOf(*controller.newDocument());
    window->resize(200, 100);
    EXPECT_EQ(window->size(), QSize(600, 300));
}

// Follows an untitled document through its first save: the dialog gives it a place, the bundle is
// written there, and the draft that held the words until then is removed.
TEST(AppDocumentController, SavesAnUntitledDocumentAsATextBundleThroughTheDialog)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* document = harness.newDraft(QStringLiteral("Hello"));

    // Empty means the save has not ended, which a plain bool could not tell from a save that ended
    // in false. The same pattern serves the other tests that wait for a callback.
    std::optional<bool> saved;
    controller.save(*document, [&](bool result) { saved = result; });
    auto* dialog = openDialog<DocumentSaveDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{DocumentSaveDialog::filterName(ContentType::textBundle)});
    dialog->setDirectory(harness.docs());
    // The typed name already ends in ".md", yet the result is "Notes.md.textbundle": the bundle's
    // extension is added, not put in place of the other. The window title then drops just that
    // last extension and reads "Notes.md".
    dialog->selectFile(QStringLiteral("Notes.md"));
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));

    EXPECT_TRUE(*saved);
    const QString bundle = harness.docs("Notes.md.textbundle");
    EXPECT_EQ(membersOf(bundle), (QStringList{"info.json", "text.markdown"}));
    EXPECT_EQ(bytesOf(bundle + "/text.markdown"), "Hello");
    EXPECT_EQ(document->filePath(), bundle);
    EXPECT_FALSE(document->isEdited());
    EXPECT_FALSE(document->isDraft());
    // Once the words are in the writer's own file the draft must go, or the next start would
    // restore them as a second document.
    EXPECT_TRUE(harness.draftFiles().isEmpty());
    EXPECT_EQ(controller.windowOf(*document)->windowTitle(), "Notes.md[*]");
    EXPECT_EQ(controller.recentDocumentURLs().value(0), QUrl::fromLocalFile(bundle));
}

// The old bundle holds a text under another name, a loose file and an asset, none of which may
// survive the replacement. A merge would leave two texts in one bundle. The file the document came
// from must keep its old bytes, since the edits go to the new place alone.
TEST(AppDocumentController, SaveAsOverAnotherBundleReplacesItWhole)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Mine.md"), "mine");
    writeBytes(harness.docs("Other.textbundle/Text.md"), "old text");
    writeBytes(harness.docs("Other.textbundle/extra.txt"), "extra");
    writeBytes(harness.docs("Other.textbundle/assets/old.png"), "png");
    AppDocument* document = harness.open(harness.docs("Mine.md"));
    ControllerHarness::edit(*document, QStringLiteral("new text"));

    std::optional<bool> saved;
    controller.saveAs(*document, [&](bool result) { saved = result; });
    auto* dialog = openDialog<DocumentSaveDialog>();
    ASSERT_NE(dialog, nullptr);
    // Typed without an extension. The bundle's extension is added before the check for an existing
    // item, which is why the question names "Other.textbundle".
    dialog->selectFile(QStringLiteral("Other"));
    dialog->accept();
    ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Other.textbundle” already exists. Do you want to replace it?"});
    // The question keeps the keyboard as the dialog closes, as some window managers leave it there.
    QWidget question;
    question.show();
    QApplication::setActiveWindow(&question);
    harness.alerts.answer(0);
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    question.close();
    // The document's window has to take the keyboard back after the save, even though another
    // window held it when the question was answered.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == controller.windowOf(*document); }));

    EXPECT_TRUE(*saved);
    const QString bundle = harness.docs("Other.textbundle");
    EXPECT_EQ(membersOf(bundle), (QStringList{"info.json", "text.markdown"}));
    EXPECT_EQ(MarkdownFile::read(bundle).document.text(), "new text");
    EXPECT_EQ(bytesOf(harness.docs("Mine.md")), "mine");
    EXPECT_EQ(document->fileType(), ContentType::textBundle);
}

// The opposite of saving over a foreign bundle: in a bundle that is the document's own, saving
// changes the text member and leaves the rest as found, including an info.json written by another
// program, which is compared byte for byte.
TEST(AppDocumentController, SavingInPlaceKeepsTheBundlesOwnMembers)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    const QString bundle = harness.docs("Plan.textbundle");
    writeBytes(bundle + "/text.markdown", "old");
    writeBytes(bundle + "/info.json", R"({"creatorIdentifier":"other.app","version":2})");
    writeBytes(bundle + "/Notes/extra.txt", "kept");
    AppDocument* document = harness.open(bundle);
    ControllerHarness::edit(*document, QStringLiteral("new"));

    // finished() supplies the callback, waits for it to be called and returns the result it was
    // given, so the checks below run after the write.
    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.save(*document, done); }));

    EXPECT_EQ(membersOf(bundle), (QStringList{"Notes", "info.json", "text.markdown"}));
    EXPECT_EQ(bytesOf(bundle + "/text.markdown"), "new");
    EXPECT_EQ(bytesOf(bundle + "/info.json"), R"({"creatorIdentifier":"other.app","version":2})");
    EXPECT_EQ(bytesOf(bundle + "/Notes/extra.txt"), "kept");
    EXPECT_TRUE(harness.alerts.asked.empty());
}

// The edited marks a window showed, in order.
class EditedMarks : public QObject {
public:
    std::vector<bool> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget gets this event when its modified flag is set, so reading the flag here
        // records the value just given. The cast holds because the filter is installed on windows
        // and on nothing else.
        if (event->type() == QEvent::ModifiedChange)
            shown.push_back(static_cast<QWidget*>(watched)->isWindowModified());
        // False lets the event travel on to the window. Returning true would swallow it and change
        // the behaviour being watched.
        return false;
    }
};

// An opened Markdown file must be written back as the plain file it is, not turned into a bundle,
// which would be a folder. Two separate times can set off the autosave, and the test proves that
// either is enough alone.
TEST(AppDocumentController, AutosavingAnOpenedMarkdownFileKeepsItMarkdown)
{
    using std::chrono::hours;
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        milliseconds pause;
        milliseconds latest;
    } timings[] = {
        {"after a pause", milliseconds(30), hours(1)},
        {"while typing goes on", hours(1), milliseconds(30)},
    };
    for (const auto& timing : timings) {
        ControllerHarness harness;
        harness.settings.autosavePause = timing.pause;
        harness.settings.autosaveLatest = timing.latest;
        harness.settings.editedMarkDelay = milliseconds(0);
        AppDocumentController& controller = harness.start();
        writeBytes(harness.docs("Plain.md"), "before");
        AppDocument* document = harness.open(harness.docs("Plain.md"));
        // Declared after the harness and so destroyed before it. Qt drops an event filter that is
        // destroyed, so the window can outlive it without harm.
        EditedMarks marks;
        controller.windowOf(*document)->installEventFilter(&marks);

        // The name of the case is the new text, so the bytes later read from the disk show that
        // this round's edit was saved.
        ControllerHarness::edit(*document, QString::fromLatin1(timing.name));
        EXPECT_TRUE(waitUntil([&] { return !document->isEdited(); })) << timing.name;

        EXPECT_TRUE(QFileInfo(harness.docs("Plain.md")).isFile());
        EXPECT_EQ(bytesOf(harness.docs("Plain.md")), timing.name);
        // The window's mark is set from a timer and can lag behind the document's own state, so
        // the second mark is waited for and not checked at once.
        EXPECT_TRUE(waitUntil([&] { return marks.shown.size() == 2; }));
        EXPECT_EQ(marks.shown, (std::vector<bool>{true, false}));
        EXPECT_EQ(controller.windowOf(*document)->windowTitle(), "Plain[*]");
    }
}

// The first-launch alert is up when the launch opens its untitled window: the alert keeps the
// keyboard, or the writer's keys go to a window it blocks and are lost.
TEST(AppDocumentController, AWindowOpeningBehindAnAlertLeavesItTheKeyboard)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    QMessageBox alert;
    alert.setWindowModality(Qt::ApplicationModal);
    alert.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));

    AppDocument* document = controller.newDocument();
    QWidget* window = controller.windowOf(*document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A window may ask for the keyboard just after it is exposed. Handling the pending events
    // gives such a request its chance before the active window is checked; without this the test
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &alert);
    alert.close();
}

// Whether a document counts as edited is decided by comparing its text with the saved one, not by
// counting changes. Going from "saved" to "saved and more" and back to "saved" ends unedited,
// though two edits were made.
TEST(AppDocumentController, TheEditedMarkFollowsTheText)
{
    ControllerHarness harness;
    harness.start();
    writeBytes(harness.docs("Undo.md"), "saved");
    AppDocument* document = harness.open(harness.docs("Undo.md"));

    ControllerHarness::edit(*document, QStringLiteral("saved and more"));
    EXPECT_TRUE(document->isEdited());
    ControllerHarness::edit(*document, QStringLiteral("saved"));
    EXPECT_FALSE(document->isEdited());
    EXPECT_TRUE(waitUntil([&] { return !harness.controller->windowOf(*document)->isWindowModified(); }));
}

// Typing a letter and taking it back flips the document between edited and saved at every key:
// the first change marks the window at once (the first-launch offer holds back for a writer whose
// window shows a change), and the window follows the keys after it once a short while has passed,
// not at each of them.
TEST(AppDocumentController, TheEditedMarkFollowsKeysBackAndForthOnceTheyAreOver)
{
    const struct {
        const char* name;
        // Even keys add the "!" and odd ones take it away, counting from 0. Twenty keys end with
        // key 19, back at "saved", so the mark goes on and then off. Twenty-one end with key 20,
        // at "saved!", where the mark is already right and no second one is recorded.
        int keys;
        std::vector<bool> marks;
    } cases[] = {
        {"ending saved", 20, {true, false}},
        // An unchanged mark is not set again: each setting retitles the window on the screen.
        {"ending edited", 21, {true}},
    };
    for (const auto& c : cases) {
        ControllerHarness harness;
        harness.settings.editedMarkDelay = std::chrono::milliseconds(20);
        harness.start();
        writeBytes(harness.docs("Keys.md"), "saved");
        AppDocument* document = harness.open(harness.docs("Keys.md"));
        QWidget* window = harness.controller->windowOf(*document);
        EditedMarks marks;
        window->installEventFilter(&marks);

        for (int key = 0; key < c.keys; ++key)
            ControllerHarness::edit(*document, key % 2 == 0 ? QStringLiteral("saved!") : QStringLiteral("saved"));
        // No events have been waited for since the first key, so the single mark seen here was set
        // directly by the first edit, and the other keys have merely been noted.
        EXPECT_EQ(marks.shown, std::vector<bool>{true}) << c.name;
        // The delay is watched through the document's own timer, found by its object name. Once
        // the timer is idle the window has caught up, and the marks can be compared without
        // guessing a waiting time. Renaming the timer breaks this lookup.
        const auto* marking = document->findChild<QTimer*>(QStringLiteral("editedMark"));
        ASSERT_TRUE(marking);
        EXPECT_TRUE(waitUntil([&] { return !marking->isActive(); })) << c.name;
        EXPECT_EQ(marks.shown, c.marks) << c.name;
        EXPECT_EQ(window->isWindowModified(), document->isEdited()) << c.name;
        EXPECT_EQ(window->windowTitle(), "Keys[*]") << c.name;
    }
}

// A save to a place that cannot exist must leave things as they were: the document still edited
// and still tied to its old file, with both files on disk untouched.
TEST(AppDocumentController, AFailedSaveKeepsTheDocumentEditedAndTheOldFile)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Kept.md"), "old bytes\n");
    writeBytes(harness.docs("Blocker"), "a plain file where a folder should be");
    AppDocument* document = harness.open(harness.docs("Kept.md"));
    ControllerHarness::edit(*document, QStringLiteral("new text"));

    EXPECT_FALSE(ControllerHarness::finished([&](auto done) {
        // "Blocker" is a plain file, so no folder of that name can be made to hold the bundle, and
        // the write fails whatever rights the test runs with.
        controller.saveToPath(
            *document, harness.docs("Blocker/Notes"), ContentType::textBundle, SaveOperation::saveAs, done);
    }));

    ASSERT_EQ(messages(harness.alerts.said), QStringList{"The document “Kept” could not be saved."});
    // The place the writer chose and why, not the writer's own staging item.
    EXPECT_EQ(harness.alerts.said[0].informative,
        QStringLiteral("“Notes” could not be written in the folder “%1”. A file stands where a folder should be.")
            .arg(AlertText::shown(harness.docs("Blocker"))));
    EXPECT_TRUE(document->isEdited());
    // The harness folder may itself be reached through a link, so the expected path is put in the
    // canonical form the document keeps.
    EXPECT_EQ(document->filePath(), QFileInfo(harness.docs("Kept.md")).canonicalFilePath());
    EXPECT_EQ(bytesOf(harness.docs("Kept.md")), "old bytes\n");
    EXPECT_EQ(bytesOf(harness.docs("Blocker")), "a plain file where a folder should be");
}

// A line break is legal in a file name but would split the alert's sentence. It is shown as the
// one character ␤ both in the message, which names the document, and in the informative text,
// which names the target.
TEST(AppDocumentController, AnAlertShowsANameWithALineBreakOnOneLine)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Two\nLines.md"), "text");
    AppDocument* document = harness.open(harness.docs("Two\nLines.md"));
    ControllerHarness::edit(*document, QStringLiteral("new text"));

    EXPECT_FALSE(ControllerHarness::finished([&](auto done) {
        // The folder "Gone" is not created beforehand, which makes the save fail for another cause
        // than a blocked folder and so brings up a different explanation.
        controller.saveToPath(
            *document, harness.docs("Gone/Two\nLines"), ContentType::markdown, SaveOperation::saveAs, done);
    }));

    ASSERT_EQ(messages(harness.alerts.said), QStringList{"The document “Two␤Lines” could not be saved."});
    EXPECT_EQ(harness.alerts.said[0].informative,
        QStringLiteral("“Two␤Lines” could not be written in the folder “%1”. The file or its folder was not found.")
            .arg(AlertText::shown(harness.docs("Gone"))));
}

// With no edits to lose, a document takes over what another program writes without asking, and
// goes on doing so after the first time.
TEST(AppDocumentController, AnUneditedDocumentFollowsAnotherProgramsChange)
{
    ControllerHarness harness;
    harness.start();
    writeBytes(harness.docs("Shared.md"), "first");
    AppDocument* document = harness.open(harness.docs("Shared.md"));

    // Removing and rewriting gives the path a new file, so a watch bound to the old file alone
    // would go deaf. The sizes differ at each step, 5 bytes, then 14, then 5 again, so the changes
    // can be told apart without setting the file's time.
    QFile::remove(harness.docs("Shared.md"));
    writeBytes(harness.docs("Shared.md"), "from elsewhere");

    EXPECT_TRUE(waitUntil([&] { return document->text() == "from elsewhere"; }));
    EXPECT_FALSE(document->isEdited());
    // Still watched after the file was replaced.
    writeBytes(harness.docs("Shared.md"), "again");
    EXPECT_TRUE(waitUntil([&] { return document->text() == "again"; }));
}

// Follows one conflict through the three answers. Until the writer has chosen, neither an autosave
// nor a save may touch the other program's bytes.
TEST(AppDocumentController, AnEditedDocumentAsksBeforeWritingOverAnotherProgramsChange)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Shared.md"), "first");
    writeBytes(harness.docs("Witness.md"), "first");
    AppDocument* document = harness.open(harness.docs("Shared.md"));
    AppDocument* witness = harness.open(harness.docs("Witness.md"));
    ControllerHarness::edit(*document, QStringLiteral("mine"));
    writeBytes(harness.docs("Shared.md"), "theirs, longer");
    // The controller hears of changes in the order they are made: by the time an unedited document
    // changed afterwards follows its file, the edited one has had its turn.
    writeBytes(harness.docs("Witness.md"), "changed");
    ASSERT_TRUE(waitUntil([&] { return witness->text() == "changed"; }));
    EXPECT_EQ(document->text(), "mine");

    bool timedAutosaveFailed = false;
    controller.autosave(DocumentToken{document}, [&](const auto& error) { timedAutosaveFailed = error.has_value(); });
    // Checked without waiting: the autosave sees the conflict and reports its failure before the
    // call returns, with nothing written and no question asked.
    EXPECT_TRUE(timedAutosaveFailed);

    const struct {
        int button;
        bool saved;
        QByteArray onDisk;
        QString text;
    } answers[] = {
        {2, false, "theirs, longer", "mine"},
        {0, true, "mine", "mine"},
    };
    for (const auto& answer : answers) {
        harness.alerts.asked.clear();
        std::optional<bool> saved;
        controller.save(*document, [&](bool result) { saved = result; });
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Shared” was changed by another application."});
        EXPECT_EQ(harness.alerts.asked[0].buttons,
            (QStringList{"Keep Brellonwick's Version", "Use the Other Version", "Cancel"}));
        // The question is up and unanswered, and the file must still hold the other program's
        // text.
        EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "theirs, longer");
        harness.alerts.answer(answer.button);
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(*saved, answer.saved);
        EXPECT_EQ(bytesOf(harness.docs("Shared.md")), answer.onDisk);
        EXPECT_EQ(document->text(), answer.text);
    }
    EXPECT_FALSE(document->isEdited());

    // A fresh conflict for the remaining answer. "theirs again!" has 13 bytes against the 4 of the
    // "mine" just saved, so the change is seen by its size.
    ControllerHarness::edit(*document, QStringLiteral("mine again"));
    writeBytes(harness.docs("Shared.md"), "theirs again!");
    harness.alerts.asked.clear();
    controller.save(*document);
    harness.alerts.answer(1);
    // Taking the other version replaces the text before answer() returns, so no wait is needed.
    EXPECT_EQ(document->text(), "theirs again!");
    EXPECT_FALSE(document->isEdited());
}

// Another program puts a folder, or a link to a folder elsewhere, where the document's file was:
// that is a change to ask about, not a file gone for a moment to be written again.
TEST(AppDocumentController, AFolderPutWhereTheFileWasIsAChangeToAskAbout)
{
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"a folder", false}, {"a link to a folder", true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        ControllerHarness harness;
        AppDocumentController& controller = harness.start();
        writeBytes(harness.docs("Shared.md"), "first");
        AppDocument* document = harness.open(harness.docs("Shared.md"));
        ControllerHarness::edit(*document, QStringLiteral("mine"));
        QFile::remove(harness.docs("Shared.md"));
        // With a link, the folder stands elsewhere and Shared.md becomes a link to it. Without
        // one, the folder itself takes the name Shared.md. Either way notes.txt stands for data
        // that must survive.
        const QString folder = item.link ? harness.docs("Elsewhere") : harness.docs("Shared.md");
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + "/notes.txt", "theirs");
        if (item.link) {
            ASSERT_TRUE(QFile::link(folder, harness.docs("Shared.md")));
        }

        // An autosave cannot ask, so it has to fail and leave the folder as it is.
        EXPECT_FALSE(harness.autosaved(*document));
        EXPECT_EQ(bytesOf(folder + "/notes.txt"), "theirs");

        std::optional<bool> saved;
        controller.save(*document, [&](bool result) { saved = result; });
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Shared” was changed by another application."});
        // Button 0 keeps our version and is tried on the link, which can be replaced without loss.
        // Button 2 cancels and is used for the real folder. The expected result of the save is
        // therefore the same as item.link.
        harness.alerts.answer(item.link ? 0 : 2);
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        // Keeping this version replaces the link, never the folder it names.
        EXPECT_EQ(*saved, item.link);
        EXPECT_EQ(bytesOf(folder + "/notes.txt"), "theirs");
        EXPECT_EQ(document->text(), "mine");
        if (item.link) {
            EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "mine");
        }
    }
}

// Drafts hold words the writer has not chosen to put anywhere, so the folder, the bundle and its
// members must be closed to other accounts.
TEST(AppDocumentController, DraftsAreTheWritersAlone)
{
    // Under this mask new folders would by default get 0755 and new files 0644, readable by
    // others. The stricter modes checked below can thus come from the code that writes drafts
    // alone, and not from the settings of the account running the tests.
    const test::ScopedUmask umask(022);
    ControllerHarness harness;
    harness.start();
    harness.newDraft(QStringLiteral("Unsaved and private"));
    const QString bundle = QDir(harness.drafts()).filePath(harness.draftFiles().value(0));
    const auto mode = [](const QString& path) { return test::permissionBits(QFile::encodeName(path).constData()); };
    EXPECT_EQ(mode(harness.drafts()), 0700);
    EXPECT_EQ(mode(bundle), 0700);
    const QStringList members = membersOf(bundle);
    // Guards the loop below, which would pass without checking anything if the bundle had no
    // members.
    EXPECT_FALSE(members.isEmpty());
    for (const QString& member : members) {
        SCOPED_TRACE(member.toStdString());
        const QString memberPath = QDir(bundle).filePath(member);
        EXPECT_EQ(mode(memberPath), QFileInfo(memberPath).isDir() ? 0700 : 0600);
    }
}

TEST(AppDocumentController, ADraftOutlivesTheRunThatWroteIt)
{
    ControllerHarness harness;
    harness.start();
    harness.newDraft(QStringLiteral("Draft text"));
    EXPECT_TRUE(harness.draftFiles().value(0).endsWith(".textbundle"));
    // As at a crash: no quit, no closing of windows.
    harness.controller.reset();
    ASSERT_EQ(harness.draftFiles().size(), 1);

    // A second controller over the same folders plays the next run of the application. It knows of
    // the earlier document just what the drafts folder tells it.
    AppDocumentController& next = harness.start();
    next.restoreDrafts();
    ASSERT_EQ(next.documents().size(), 1);
    AppDocument* restored = next.documents()[0];
    EXPECT_EQ(restored->text(), "Draft text");
    // A restored untitled document has its words back but no file of the writer's. It reports
    // isDraft() as false, unlike a newly opened untitled document.
    EXPECT_FALSE(restored->hasFile());
    EXPECT_FALSE(restored->isDraft());
    EXPECT_TRUE(next.windowOf(*restored)->isVisible());
}

// A screenplay's draft is one plain .fountain file and not a bundle. The type passed when opening
// decides this, and the starting text is written as it stands although the writer has typed
// nothing yet.
TEST(AppDocumentController, AScreenplayDraftIsFountain)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    MarkdownFile::newScreenplayText = QStringLiteral("Title: Pilot\n\n");
    AppDocument* document
        = qobject_cast<AppDocument*>(controller.openUntitledDocument(MarkdownFileType::fountain()).document);
    ASSERT_TRUE(harness.autosaved(*document));
    ASSERT_EQ(harness.draftFiles().size(), 1);
    EXPECT_TRUE(harness.draftFiles()[0].endsWith(".fountain"));
    EXPECT_EQ(bytesOf(harness.drafts() + "/" + harness.draftFiles()[0]), "Title: Pilot\n\n");
}

// An untitled document closes silently when it is empty and asks when it holds words. Deleting
// must also remove the draft on disk, or the words given up would return at the next start.
TEST(AppDocumentController, ClosingAnUntitledDocument)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();

    // Empty: closes without a question or a trace.
    AppDocument* empty = controller.newDocument();
    // The window is not deleted within close(), so a plain pointer could not show when it goes.
    // The QPointer turns null at that moment, which the wait below looks for.
    QPointer<QWidget> emptyWindow = controller.windowOf(*empty);
    emptyWindow->close();
    EXPECT_TRUE(harness.alerts.asked.empty());
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return emptyWindow.isNull(); }));

    AppDocument* document = harness.newDraft(QStringLiteral("Some words"));

    const struct {
        int button;
        bool closed;
    } answers[] = {{2, false}, {1, true}};
    for (const auto& answer : answers) {
        std::optional<bool> closed;
        harness.alerts.asked.clear();
        controller.close(*document, [&](bool result) { closed = result; });
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"Do you want to keep the new document “Untitled”?"});
        EXPECT_EQ(harness.alerts.asked[0].buttons, (QStringList{"Save…", "Delete", "Cancel"}));
        harness.alerts.answer(answer.button);
        // Compared straight after the answer: both closing and staying open are reported before
        // answer() returns.
        EXPECT_EQ(closed, answer.closed);
    }
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(harness.draftFiles().isEmpty());
}

// Closing a document that has a file saves it without a question. If the write fails the document
// must stay open with its edits, unless the writer chooses to close anyway.
TEST(AppDocumentController, ClosingSavesATitledDocumentAndAsksWhenThatFails)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("sub/Saved.md"), "old");
    writeBytes(harness.docs("Lost/Gone.md"), "old");
    AppDocument* saved = harness.open(harness.docs("sub/Saved.md"));
    AppDocument* failing = harness.open(harness.docs("Lost/Gone.md"));
    ControllerHarness::edit(*saved, QStringLiteral("closing text"));
    ControllerHarness::edit(*failing, QStringLiteral("cannot be written"));

    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.close(*saved, done); }));
    EXPECT_EQ(bytesOf(harness.docs("sub/Saved.md")), "closing text");

    // No file can grow past a few bytes now: the write fails with the file still in place.
    std::optional<bool> closed;
    {
        // The 17 bytes of "cannot be written" do not fit under this cap. The scope ends once the
        // question is up, so the failure has happened by then and the rest of the test runs with
        // normal limits.
        const FileSizeCap cap(4);
        controller.close(*failing, [&](bool result) { closed = result; });
        ASSERT_TRUE(waitUntil([&] { return !harness.alerts.asked.empty(); }));
    }
    EXPECT_EQ(messages(harness.alerts.asked), QStringList{"“Gone” could not be saved."});
    EXPECT_EQ(harness.alerts.asked[0].buttons, (QStringList{"Cancel", "Close Anyway"}));
    harness.alerts.answer(0);
    // Cancel reports that the document was not closed, and it is still the one open document, with
    // its words unsaved.
    EXPECT_EQ(closed, false);
    EXPECT_EQ(controller.documents(), QList<AppDocument*>{failing});
    EXPECT_TRUE(failing->isEdited());
}

namespace {

// An edited document on a full disk.
AppDocument* openFullDocument(ControllerHarness& harness)
{
    // The disk is not full yet: this and the edit run without a cap, and the caller sets one
    // around the write it wants to fail. The edit has 30 bytes, well over the cap of 4 used with
    // it. Null is returned if the file could not be opened, so callers check first.
    writeBytes(harness.docs("Full.md"), "old");
    AppDocument* full = harness.open(harness.docs("Full.md"));
    if (full)
        ControllerHarness::edit(*full, QStringLiteral("words the disk has no room for"));
    return full;
}

// The writer pauses in the full document; its autosave ends either alerted or waiting for the next
// pause.
bool autosaveAfterAPause(ControllerHarness& harness, AppDocument& full)
{
    auto* pause = full.findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
    auto* writer = full.findChild<DocumentWriter*>();
    // The draft the last failure kept is written first: a write under way defers the autosave.
    if (!pause || !writer || !waitUntil([&] { return !writer->isWriting(); }))
        return false;
    // Holds until the function returns, so the autosave's whole attempt meets the full disk. Once
    // it is lifted the draft can be written, which the next call waits for at its start.
    const FileSizeCap cap(4);
    // Stopped first so that isActive() below has one meaning: the controller has started the timer
    // again because it put the failure off.
    pause->stop();
    // Sends the timer's signal at once instead of waiting for the writer's pause to run out. Going
    // by name through the meta-object avoids calling a signal Qt does not let others emit.
    QMetaObject::invokeMethod(pause, "timeout");
    // True covers both ends, an alert shown or the timer running again. Callers tell them apart by
    // looking at harness.alerts.said afterwards.
    return waitUntil([&] { return pause->isActive() || !harness.alerts.said.empty(); });
}

} // namespace

// Two failures with one cause close together: the writer's own save and the autosave that follows.
// The second must stay quiet, since the alert already on the screen says the same.
TEST(AppDocumentController, ASaveThatFailedIsToldOnceNotAgainByTheAutosaveAfterIt)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* document = openFullDocument(harness);
    ASSERT_NE(document, nullptr);
    auto* pause = document->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
    auto* writer = document->findChild<DocumentWriter*>();
    ASSERT_TRUE(pause && writer);

    // Stays in force to the end of the test, so the save and the autosave after it fail for the
    // same reason.
    const FileSizeCap cap(4);
    EXPECT_FALSE(ControllerHarness::finished([&](auto done) { controller.save(*document, done); }));
    ASSERT_EQ(messages(harness.alerts.said), QStringList{"The document “Full” could not be saved."});
    // The writer pauses while the alert is up: the autosave meets the same full disk.
    pause->stop();
    QMetaObject::invokeMethod(pause, "timeout");
    ASSERT_TRUE(waitUntil([&] { return !writer->isWriting(); }));
    // An alert could still be queued when the writer falls idle. Letting the events run first
    // makes the count below prove that none came.
    QApplication::processEvents();
    EXPECT_EQ(harness.alerts.said.size(), 1);
    EXPECT_EQ(bytesOf(harness.docs("Full.md")), "old");
}

// An export autosaves first and goes on whatever comes of it: the failure is told here, once per
// cause as for a timed autosave, by the document's name and the cause, not the staging file's.
TEST(AppDocumentController, AnAutosaveAskedForThatFailsIsToldOncePerCause)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* document = openFullDocument(harness);
    ASSERT_NE(document, nullptr);

    // One entry for each autosave that ended, holding its error or nothing. Both callers must hear
    // of the failure, even though the user is told just once.
    std::vector<std::optional<FileError>> ended;
    {
        const FileSizeCap cap(4);
        for (size_t attempt = 1; attempt <= 2; ++attempt) {
            controller.autosave(DocumentToken{document}, [&](const auto& error) { ended.push_back(error); });
            // The second attempt starts after the first has ended, so these are two separate
            // failures and not one write shared by two requests.
            ASSERT_TRUE(waitUntil([&] { return ended.size() == attempt; }));
        }
    }
    EXPECT_TRUE(ended[0] && ended[1]);
    ASSERT_EQ(messages(harness.alerts.said), QStringList{"The document “Full” could not be saved."});
    const QString informative = harness.alerts.said[0].informative;
    EXPECT_TRUE(informative.startsWith("“Full” could not be written in the folder")) << informative.toStdString();
    EXPECT_TRUE(informative.endsWith("There is no space left for it on the disk.")) << informative.toStdString();
    EXPECT_EQ(bytesOf(harness.docs("Full.md")), "old");
    EXPECT_TRUE(document->isEdited());
}

// Quitting asks nothing when there is nothing to decide: a document with a file is saved to it,
// and an untitled one is kept in a draft for the next start.
TEST(AppDocumentController, QuittingSavesDocumentsAndKeepsDrafts)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Open.md"), "old");
    AppDocument* titled = harness.open(harness.docs("Open.md"));
    ControllerHarness::edit(*titled, QStringLiteral("quit text"));
    AppDocument* untitled = controller.newDocument();
    ControllerHarness::edit(*untitled, QStringLiteral("unsaved draft"));

    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.prepareToQuit(done); }));
    EXPECT_TRUE(harness.alerts.asked.empty());
    EXPECT_EQ(bytesOf(harness.docs("Open.md")), "quit text");
    ASSERT_EQ(harness.draftFiles().size(), 1);
    EXPECT_EQ(MarkdownFile::read(harness.drafts() + "/" + harness.draftFiles()[0]).document.text(), "unsaved draft");
}

// Quit pressed again while the first quit asks about a document in another window: one question,
// brought forward, and cancelling it cancels the quit.
// "Shared", edited here and changed by another application: a quit stops to ask about it.
AppDocument* openSharedChangedElsewhere(ControllerHarness& harness)
{
    writeBytes(harness.docs("Shared.md"), "first");
    AppDocument* shared = harness.open(harness.docs("Shared.md"));
    ControllerHarness::edit(*shared, QStringLiteral("mine"));
    // The edit has to come before this change. A document without edits would simply take over the
    // new text, and the quit would find nothing to ask.
    replaceLater(harness.docs("Shared.md"), "theirs");
    return shared;
}

TEST(AppDocumentController, QuittingAgainBringsTheQuestionForwardAndItsCancelEndsTheQuit)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    MessageBoxAlerts boxes;
    // This test needs real boxes that can hold the keyboard and take keys, which the recorder in
    // the harness does not provide.
    Alerts::setShared(&boxes);
    // The shared pointer refers to a local object. Declared after the boxes, the guard runs before
    // they are destroyed, also when an assertion leaves the test early, so the controller is not
    // left with a dangling pointer while the harness is taken down.
    const auto restore = qScopeGuard([&] { Alerts::setShared(&harness.alerts); });
    AppDocument* shared = openSharedChangedElsewhere(harness);
    writeBytes(harness.docs("Other.md"), "other");
    AppDocument* other = harness.open(harness.docs("Other.md"));

    // Records how each quit ended, in order. The two presses joined in one question yield a single
    // entry by the time the box has closed.
    std::vector<bool> quits;
    const auto quit = [&] { controller.prepareToQuit([&](bool mayQuit) { quits.push_back(mayQuit); }); };
    quit();
    ASSERT_EQ(boxesOnScreen().size(), 1);
    QMessageBox* question = boxesOnScreen()[0];
    EXPECT_EQ(question->text(), "“Shared” was changed by another application.");
    QWidget* otherWindow = controller.windowOf(*other);
    // Moves the keyboard away from the question, so that its return after the second quit can be
    // put down to that quit.
    otherWindow->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == otherWindow; }));

    quit();
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == question; }));
    EXPECT_EQ(boxesOnScreen(), QList<QMessageBox*>{question});
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(quits, std::vector<bool>{false});
    EXPECT_TRUE(boxesOnScreen().isEmpty());
    EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "theirs");
    EXPECT_TRUE(shared->isEdited());

    // The cancelled quit is over: the next one asks again and can end.
    quit();
    ASSERT_EQ(boxesOnScreen().size(), 1);
    for (QAbstractButton* button : boxesOnScreen()[0]->buttons()) {
        if (button->text() == "Keep Brellonwick's Version")
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return quits.size() == 2; }));
    EXPECT_TRUE(quits[1]);
    EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "mine");
}

// An autosave failing in another window while the quit asks would put its alert over the question.
TEST(AppDocumentController, AnAutosaveFailureWaitsUntilTheQuitsQuestionIsAnswered)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    openSharedChangedElsewhere(harness);
    AppDocument* full = openFullDocument(harness);
    ASSERT_TRUE(full);

    std::optional<bool> quit;
    controller.prepareToQuit([&](bool mayQuit) { quit = mayQuit; });
    ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Shared” was changed by another application."});
    // Succeeds because the pause timer was started again, not because an alert came, as the next
    // check confirms.
    ASSERT_TRUE(autosaveAfterAPause(harness, *full));
    EXPECT_TRUE(harness.alerts.said.empty());

    // Cancel ends the quit, which reports false at once and leaves both documents open for the
    // second attempt.
    harness.alerts.answer(2);
    EXPECT_EQ(quit, false);
    ASSERT_TRUE(autosaveAfterAPause(harness, *full));
    EXPECT_EQ(messages(harness.alerts.said), QStringList{"The document “Full” could not be saved."});
    EXPECT_EQ(bytesOf(harness.docs("Full.md")), "old");
}

// The writer is naming a file in a dialog when the autosave fails: its alert would take the keys.
TEST(AppDocumentController, AnAutosaveFailureWaitsUntilTheOpenDialogCloses)
{
    ControllerHarness harness;
    harness.start();
    AppDocument* full = openFullDocument(harness);
    ASSERT_TRUE(full);

    // A plain modal dialog, no part of the controller, is enough: any open dialog has to hold the
    // alert back. Destroying it below stands for the writer closing it.
    auto dialog = std::make_unique<QDialog>();
    dialog->setModal(true);
    dialog->show();
    ASSERT_TRUE(autosaveAfterAPause(harness, *full));
    EXPECT_TRUE(harness.alerts.said.empty());

    dialog.reset();
    ASSERT_TRUE(autosaveAfterAPause(harness, *full));
    EXPECT_EQ(messages(harness.alerts.said), QStringList{"The document “Full” could not be saved."});
}

// A file deleted in another window while the quit asks: its alert would come up over the question.
// It waits, and comes once the quit is cancelled; a quit that goes on ends without it.
TEST(AppDocumentController, AFileDeletedDuringTheQuitsQuestionIsToldOnlyOnceTheQuitIsCancelled)
{
    const struct {
        const char* name;
        int answer;
        bool mayQuit;
    } cases[] = {{"cancelled", 2, false}, {"goes on", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness harness;
        AppDocumentController& controller = harness.start();
        openSharedChangedElsewhere(harness);
        writeBytes(harness.docs("Gone.md"), "old");
        AppDocument* gone = harness.open(harness.docs("Gone.md"));
        ControllerHarness::edit(*gone, QStringLiteral("typed"));
        auto* pause = gone->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
        ASSERT_NE(pause, nullptr);
        // The writer pauses in the other window; what is held back is told then, or waits for the
        // next pause.
        const auto pauseInGone = [&] {
            // As in autosaveAfterAPause, the timer is stopped first so that finding it active
            // again means the news was put off. No cap is set here, because the trouble is the
            // missing file and not a full disk.
            pause->stop();
            QMetaObject::invokeMethod(pause, "timeout");
            return waitUntil([&] { return pause->isActive() || !harness.alerts.said.empty(); });
        };

        std::optional<bool> quit;
        controller.prepareToQuit([&](bool mayQuit) { quit = mayQuit; });
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Shared” was changed by another application."});
        // Deleted after the quit has asked, so that the loss is discovered while the question is
        // on the screen.
        QFile::remove(harness.docs("Gone.md"));
        ASSERT_TRUE(pauseInGone());
        // The document has already let go of its file although nobody has been told, so the
        // silence checked next is a held-back alert and not a deletion that went unseen.
        ASSERT_FALSE(gone->hasFile());
        EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();

        harness.alerts.answer(c.answer);
        ASSERT_TRUE(waitUntil([&] { return quit.has_value(); }));
        EXPECT_EQ(*quit, c.mayQuit);
        if (c.mayQuit) {
            EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();
            continue;
        }
        ASSERT_TRUE(pauseInGone());
        EXPECT_EQ(messages(harness.alerts.said), QStringList{"The file of “Gone” was deleted by another application."});
    }
}

// The session may end as soon as the call returns, so there is no waiting and no asking. What can
// go to its file goes there, and the rest goes to drafts.
TEST(AppDocumentController, AtTheSessionsEndEveryEditIsWrittenBeforeReturning)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Open.md"), "old");
    writeBytes(harness.docs("Shared.md"), "shared");
    AppDocument* titled = harness.open(harness.docs("Open.md"));
    AppDocument* shared = harness.open(harness.docs("Shared.md"));
    ControllerHarness::edit(*titled, QStringLiteral("session text"));
    ControllerHarness::edit(*shared, QStringLiteral("our version"));
    AppDocument* untitled = controller.newDocument();
    ControllerHarness::edit(*untitled, QStringLiteral("unsaved draft"));
    // Another program changes a file we hold edits for: ours must not land over theirs.
    replaceLater(harness.docs("Shared.md"), "theirs");

    controller.saveEverythingNow();

    EXPECT_EQ(bytesOf(harness.docs("Open.md")), "session text");
    EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "theirs");
    QStringList drafts;
    for (const QString& path : DraftDocuments::draftPaths(harness.drafts()))
        drafts << MarkdownFile::read(path).document.text();
    // The order of the drafts follows their file names, which the test does not fix, so the texts
    // are sorted before comparing. "session text" is missing because it reached its own file and
    // needs no draft.
    drafts.sort();
    EXPECT_EQ(drafts, (QStringList{"our version", "unsaved draft"}));
    EXPECT_TRUE(harness.alerts.asked.empty());
}

// Words the file could not take (another program changed it) wait in a draft, written at the
// session's end or, before a crash, by the timed autosave.
TEST(AppDocumentController, ATitledDocumentsDraftFromTheSessionsEndOrBeforeACrashReopensAsThatDocument)
{
    const struct {
        const char* name;
        // Added to the document's path to reach the file holding the text: empty for a plain file,
        // which is its own text, and the member's path for a bundle.
        const char* textMember;
        ContentType type;
        bool crash;
    } cases[] = {
        {"Shared.md", "", ContentType::markdown, false},
        {"Shared.textbundle", "/text.markdown", ContentType::textBundle, false},
        {"Shared.md", "", ContentType::markdown, true},
        {"Shared.textbundle", "/text.markdown", ContentType::textBundle, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.name) + (testCase.crash ? ", a crash" : ", the session's end"));
        ControllerHarness harness;
        if (testCase.crash)
            harness.settings.autosavePause = std::chrono::milliseconds(1);
        AppDocumentController& controller = harness.start();
        const QString path = harness.docs(testCase.name);
        const QString textFile = path + testCase.textMember;
        writeBytes(textFile, "shared");
        AppDocument* document = harness.open(path);
        // Another program's change keeps ours out of the file.
        replaceLater(textFile, "theirs");
        // Nothing waits for events between the other program's change and this edit, so the
        // document already has edits to protect when it hears of the change.
        ControllerHarness::edit(*document, QStringLiteral("our version"));
        if (testCase.crash) {
            // A crash is worth playing only once the words are on disk, so this waits for a single
            // draft that holds the document's present text.
            ASSERT_TRUE(waitUntil([&] {
                const QStringList drafts = DraftDocuments::draftPaths(harness.drafts());
                return drafts.size() == 1 && document->draftText() == document->text();
            }));
        } else {
            controller.saveEverythingNow();
        }
        harness.controller.reset();

        AppDocumentController& next = harness.start();
        next.restoreDrafts();
        ASSERT_EQ(next.documents().size(), 1);
        AppDocument* restored = next.documents()[0];
        EXPECT_EQ(restored->text(), "our version");
        // The draft remembers which file it belongs to, so the document comes back under its own
        // name and type, marked as edited, and not as an untitled copy.
        EXPECT_EQ(restored->filePath(), QFileInfo(path).canonicalFilePath());
        EXPECT_EQ(restored->fileType(), testCase.type);
        EXPECT_TRUE(restored->isEdited());
        EXPECT_EQ(next.windowOf(*restored)->windowTitle(), "Shared[*]");
        EXPECT_TRUE(next.windowOf(*restored)->isWindowModified());
        EXPECT_EQ(bytesOf(textFile), "theirs");

        // The other program's change is still news: an autosave keeps to the draft, and the save
        // asks before it replaces the file.
        ControllerHarness::edit(*restored, QStringLiteral("our version, on"));
        // The conflict has to survive the restart. If the restored document took the file's
        // present state as its own starting point, this autosave would overwrite the other
        // program's text.
        EXPECT_FALSE(harness.autosaved(*restored));
        EXPECT_EQ(bytesOf(textFile), "theirs");
        std::optional<bool> saved;
        next.save(*restored, [&](bool result) { saved = result; });
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Shared” was changed by another application."});
        harness.alerts.answer(0);
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(bytesOf(textFile), "our version, on");
        // Saved in place, it leaves no draft to come back a second time.
        EXPECT_TRUE(harness.draftFiles().isEmpty()) << harness.draftFiles().join(", ").toStdString();
    }
}

// A draft whose words the writer gave up, or whose words the file took after all, never comes back
// at the next start to be autosaved over the file.
TEST(AppDocumentController, ADraftTheFileNoLongerNeedsIsRemoved)
{
    const struct {
        const char* name;
        // The step that makes the draft needless, run while the draft is on disk and the file
        // still holds "theirs".
        std::function<void(ControllerHarness&, AppDocumentController&, AppDocument&)> leave;
    } cases[] = {
        {"the other version used",
            [](ControllerHarness& harness, AppDocumentController& controller, AppDocument& document) {
                controller.save(document);
                ASSERT_EQ(harness.alerts.asked.size(), 1u);
                harness.alerts.answer(1);
                EXPECT_EQ(document.text(), "theirs");
            }},
        {"the edits undone",
            [](ControllerHarness&, AppDocumentController&, AppDocument& document) {
                // Back to the text as it was opened, which makes the document unedited although
                // the file now holds something else.
                ControllerHarness::edit(document, QStringLiteral("shared"));
                EXPECT_FALSE(document.isEdited());
            }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ControllerHarness harness;
        harness.settings.autosavePause = std::chrono::milliseconds(1);
        AppDocumentController& controller = harness.start();
        writeBytes(harness.docs("Shared.md"), "shared");
        AppDocument* document = harness.open(harness.docs("Shared.md"));
        replaceLater(harness.docs("Shared.md"), "theirs");
        ControllerHarness::edit(*document, QStringLiteral("our version"));
        // The draft must exist before the step runs, or the empty folder checked later would prove
        // nothing.
        ASSERT_TRUE(waitUntil([&] { return document->draftText() == "our version"; }));

        testCase.leave(harness, controller, *document);
        EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.prepareToQuit(done); }));
        EXPECT_TRUE(harness.draftFiles().isEmpty()) << harness.draftFiles().join(", ").toStdString();
        harness.controller.reset();

        // A further start confirms that no document comes back and that the other program's text
        // stays in the file.
        AppDocumentController& next = harness.start();
        next.restoreDrafts();
        EXPECT_TRUE(next.documents().isEmpty());
        EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "theirs");
    }
}

// Edits undone while another program changed the file leave the document unedited: it shows what
// the file now holds, and closing it loses nothing.
TEST(AppDocumentController, UndoingEveryEditTakesTheOtherProgramsChange)
{
    ControllerHarness harness;
    harness.start();
    writeBytes(harness.docs("Shared.md"), "shared");
    writeBytes(harness.docs("Witness.md"), "witness");
    AppDocument* document = harness.open(harness.docs("Shared.md"));
    AppDocument* witness = harness.open(harness.docs("Witness.md"));
    ControllerHarness::edit(*document, QStringLiteral("shared, mine"));
    replaceLater(harness.docs("Shared.md"), "theirs");
    // The controller hears of changes in the order they are made: once an unedited document changed
    // afterwards has followed its file, the edited one has heard of its change and kept its edits.
    replaceLater(harness.docs("Witness.md"), "changed");
    ASSERT_TRUE(waitUntil([&] { return witness->text() == "changed"; }));
    EXPECT_EQ(document->text(), "shared, mine");

    // With the last edit gone there is nothing left to protect, so the change held back until now
    // is taken over without a question.
    ControllerHarness::edit(*document, QStringLiteral("shared"));
    EXPECT_TRUE(waitUntil([&] { return document->text() == "theirs"; }));
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(bytesOf(harness.docs("Shared.md")), "theirs");
}

// A document opened while an alert is up (a launch handing over a file) comes forward once the
// alert is answered, instead of staying behind the window the alert was about.
TEST(AppDocumentController, ADocumentOpenedUnderAnAlertComesForwardAfterIt)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* first = controller.newDocument();
    QWidget* firstWindow = controller.windowOf(*first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(firstWindow));
    // Belongs to the first window and deletes itself when closed, so the pointer must not be used
    // after done() below.
    auto* alert = new QMessageBox(QMessageBox::Question, "Keep?", "Keep?", QMessageBox::Ok, firstWindow);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Like the application's alerts, answering gives the keyboard back to the alert's window.
    QObject::connect(alert, &QMessageBox::finished, firstWindow, [firstWindow] { firstWindow->activateWindow(); });
    alert->show();
    alert->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == alert; }));

    writeBytes(harness.docs("Handed.md"), "handed over");
    AppDocument* handed = harness.open(harness.docs("Handed.md"));
    EXPECT_EQ(QApplication::activeModalWidget(), alert);
    // Answering first sends the keyboard back to the first window through the connection above.
    // The controller has to bring the newly opened document forward after that, or it would stay
    // behind.
    alert->done(0);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == controller.windowOf(*handed); }));
}

// The document was not edited, yet its file was the one copy on disk. Once the file is gone the
// words have to be put into a draft without the writer doing anything, and the document goes on as
// an untitled one.
TEST(AppDocumentController, AFileDeletedUnderItsDocumentLeavesTheTextInADraft)
{
    ControllerHarness harness;
    harness.settings.autosavePause = std::chrono::milliseconds(1);
    harness.start();
    writeBytes(harness.docs("Kept.md"), "kept words");
    AppDocument* document = harness.open(harness.docs("Kept.md"));
    QFile::remove(harness.docs("Kept.md"));

    ASSERT_TRUE(waitUntil([&] { return document->draftText() == "kept words"; }));
    EXPECT_FALSE(document->hasFile());
    // A single item means there is no record of the old file beside the draft, so the next start
    // restores an untitled document.
    ASSERT_EQ(harness.draftFiles().size(), 1);
    EXPECT_EQ(MarkdownFile::read(harness.drafts() + "/" + harness.draftFiles()[0]).document.text(), "kept words");
    harness.controller.reset();
    AppDocumentController& next = harness.start();
    next.restoreDrafts();
    ASSERT_EQ(next.documents().size(), 1);
    EXPECT_EQ(next.documents()[0]->text(), "kept words");
}

// A titled document's Markdown draft whose file is gone is replaced by an untitled bundle draft:
// the old draft, with its record of the file, stays until the bundle holds the words, so that a
// write that fails, or a run killed before it ends, loses nothing.
// A Markdown draft whose file is gone, restored and edited: its next write makes it a bundle draft.
AppDocument* restoreEditedDraftOfAGoneFile(ControllerHarness& harness, const QString& draft)
{
    AppDocumentController& controller = harness.start();
    // The draft is written by hand after the controller starts and before it restores, standing
    // for one left by an earlier run.
    writeBytes(draft, "kept words");
    const QString gone = harness.docs("Gone.md");
    // Leaves a record beside the draft, "Untitled kept.md.original", naming the file it came from.
    // Gone.md is not created, so the restored document belongs to a file that is missing.
    DraftDocuments::rememberOriginal(draft, gone, MarkdownFile::contentTypeForPath(gone), "gone");
    controller.restoreDrafts();
    if (controller.documents().size() != 1)
        return nullptr;
    AppDocument* document = controller.documents()[0];
    ControllerHarness::edit(*document, QStringLiteral("kept words, on"));
    return document;
}

TEST(AppDocumentController, ADraftReplacedByOneOfAnotherTypeStaysUntilTheNewOneIsWritten)
{
    const struct {
        const char* name;
        // Called twice for each case, first under a cap so that it fails and then without one so
        // that it succeeds.
        std::function<void(ControllerHarness&, AppDocument&)> write;
    } cases[] = {
        {"an autosave",
            [](ControllerHarness& harness, AppDocument& document) {
                // The outer optional tells whether the autosave has ended, the inner one whether
                // it ended with an error.
                std::optional<std::optional<FileError>> written;
                harness.controller->autosave(DocumentToken{&document}, [&](const auto& error) { written = error; });
                // The write is under way: the old draft is all there is on disk.
                EXPECT_TRUE(harness.draftFiles().contains("Untitled kept.md"));
                ASSERT_TRUE(waitUntil([&] { return written.has_value(); }));
            }},
        {"the session's end",
            [](ControllerHarness& harness, AppDocument&) { harness.controller->saveEverythingNow(); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ControllerHarness harness;
        const QString oldDraft = QDir(harness.drafts()).filePath("Untitled kept.md");
        AppDocument* document = restoreEditedDraftOfAGoneFile(harness, oldDraft);
        ASSERT_TRUE(document);
        const QStringList before{"Untitled kept.md", "Untitled kept.md.original"};
        // Pins down the starting state, the old draft and its record, because the check after the
        // failed write compares against this same list.
        ASSERT_EQ(harness.draftFiles(), before);

        {
            // Room for the record naming the bundle, not for the bundle's info.json.
            const FileSizeCap cap(100);
            testCase.write(harness, *document);
        }
        EXPECT_FALSE(document->hasFile());
        // The old draft names the bundle that is to replace it.
        EXPECT_EQ(harness.draftFiles(), before + QStringList{"Untitled kept.md.replacement"});

        testCase.write(harness, *document);
        const QStringList after = harness.draftFiles();
        // The finished bundle is all that remains: the old draft, its record and the note naming
        // the replacement are removed together.
        ASSERT_EQ(after.size(), 1) << after.join(", ").toStdString();
        EXPECT_TRUE(after[0].endsWith(".textbundle"));
        harness.controller.reset();
        AppDocumentController& next = harness.start();
        next.restoreDrafts();
        ASSERT_EQ(next.documents().size(), 1);
        EXPECT_EQ(next.documents()[0]->text(), "kept words, on");
        EXPECT_FALSE(next.documents()[0]->hasFile());
    }
}

// A run killed after the bundle draft that replaces a Markdown one is written, but before its
// write's end removes the old draft, leaves both: the next start opens the document once, from the
// newer draft, unless that one cannot be read.
TEST(AppDocumentController, AStartAfterAKillBeforeAReplacedDraftIsRemovedRestoresTheDocumentOnce)
{
    const struct {
        const char* name;
        bool damaged;
        const char* words;
    } cases[] = {
        {"the newer draft reads", false, "kept words, on"},
        {"the newer draft is damaged", true, "kept words"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ControllerHarness harness;
        const QString oldDraft = QDir(harness.drafts()).filePath("Untitled kept.md");
        AppDocument* document = restoreEditedDraftOfAGoneFile(harness, oldDraft);
        ASSERT_TRUE(document);
        bool ended = false;
        // No events run between this call and the reset, so the end of the write cannot be
        // delivered. The check that the callback was not called proves that the run was cut off at
        // the moment wanted.
        harness.controller->autosave(DocumentToken{document}, [&](const auto&) { ended = true; });
        // As at a kill: the controller goes once the write is done, before its end reaches it.
        harness.controller.reset();
        ASSERT_FALSE(ended);
        const QStringList left = harness.draftFiles();
        ASSERT_TRUE(left.contains("Untitled kept.md"));
        const QStringList bundles = left.filter(".textbundle");
        ASSERT_EQ(bundles.size(), 1) << left.join(", ").toStdString();
        const QString bundle = QDir(harness.drafts()).filePath(bundles[0]);
        if (testCase.damaged) {
            const QStringList texts = membersOf(bundle).filter("text.");
            ASSERT_EQ(texts.size(), 1);
            // Spoils the text member and leaves the bundle otherwise whole, so it still looks like
            // a draft but does not decode.
            writeBytes(QDir(bundle).filePath(texts[0]), "\xff\xfe not UTF-8");
        }

        AppDocumentController& next = harness.start();
        next.restoreDrafts();
        ASSERT_EQ(next.documents().size(), 1);
        EXPECT_EQ(next.documents()[0]->text(), testCase.words);
        // The old draft has its record of Gone.md, so the document restored from it has a file
        // again. The bundle was written for an untitled document, so the one restored from it has
        // none. Both answers match the damaged flag.
        EXPECT_EQ(next.documents()[0]->hasFile(), testCase.damaged);
        EXPECT_EQ(next.documents()[0]->draftPath(), testCase.damaged ? oldDraft : bundle);
        // The damaged draft stays too: what cannot be read is never removed.
        EXPECT_EQ(harness.draftFiles().contains("Untitled kept.md"), testCase.damaged);
        EXPECT_TRUE(harness.draftFiles().contains(bundles[0]));
    }
}

// Records that name each other, as no run writes them, prove no draft replaced: both stay.
TEST(AppDocumentController, DraftsWhoseRecordsNameEachOtherAreBothRestored)
{
    ControllerHarness harness;
    const QString first = QDir(harness.drafts()).filePath("Untitled first.md");
    const QString second = QDir(harness.drafts()).filePath("Untitled second.md");
    writeBytes(first, "first words");
    writeBytes(second, "second words");
    DraftDocuments::rememberReplacement(first, second);
    // Each record says that its draft was replaced by the other. Believing both would drop both
    // texts, so neither may be acted on.
    DraftDocuments::rememberReplacement(second, first);

    AppDocumentController& controller = harness.start();
    controller.restoreDrafts();
    QStringList texts;
    for (const AppDocument* document : controller.documents())
        texts << document->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"first words", "second words"}));
}

// On disk a bundle is a folder, which a file dialog would let the user walk into. Choosing the
// text inside it or entering it must both open the whole bundle.
TEST(AppDocumentController, TheOpenDialogTreatsABundleAsOneDocument)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    const QString bundle = harness.docs("Plan.textbundle");
    writeBytes(bundle + "/text.markdown", "plan");

    // Choosing the bundle's text member opens the bundle.
    controller.showOpenDialog();
    auto* dialog = openDialog<DocumentOpenDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(bundle);
    dialog->selectFile(bundle + "/text.markdown");
    dialog->accept();
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents()[0]->filePath(), QFileInfo(bundle).canonicalFilePath());
    // The second half must start with no document open, or its count of one would be met by the
    // document from the first half.
    controller.closeWithoutAsking(WindowToken{controller.windowOf(*controller.documents()[0])});

    // Entering the bundle chooses it.
    controller.showOpenDialog();
    dialog = openDialog<DocumentOpenDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(harness.docs());
    // The object name Qt's own file dialog gives its list of files. The view and its model are
    // reached directly, so the test can click on the bundle as a user would.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(model, nullptr);
    // QFileSystemModel reads folders in the background, so the bundle's row has no place on the
    // screen at first. A click sent before that would hit nothing.
    ASSERT_TRUE(waitUntil([&] { return list->visualRect(model->index(bundle)).isValid(); }));
    const QPoint item = list->visualRect(model->index(bundle)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
    // Entering the bundle closes the dialog by itself, with no accept() from the test.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents()[0]->text(), "plan");
}

TEST(AppDocumentController, AnswersTheLayersBelowWithTokensAndFrames)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Frame.md"), "x");
    AppDocument* document = harness.open(harness.docs("Frame.md"));
    QWidget* window = controller.windowOf(*document);

    EXPECT_EQ(controller.documentForWindow(WindowToken{window}).document, document);
    // A token that holds something other than a document's window finds no document. Here it holds
    // the controller itself.
    EXPECT_FALSE(controller.documentForWindow(WindowToken{&controller}));
    // The frame read back through the document's URL must be the one set through the window's
    // token, so both lookups lead to the same window.
    controller.setWindowFrame(WindowToken{window}, QRect(40, 50, 700, 400));
    const auto frame = controller.windowForDocument(QUrl::fromLocalFile(harness.docs("Frame.md")));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->window.window, window);
    EXPECT_EQ(frame->frame, QRect(40, 50, 700, 400));

    // An edit that exists nowhere else, to show that this way of closing drops it without a
    // question: the file still holds "x" afterwards.
    ControllerHarness::edit(*document, QStringLiteral("unsaved"));
    controller.closeWithoutAsking(WindowToken{window});
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(harness.alerts.asked.empty());
    EXPECT_EQ(bytesOf(harness.docs("Frame.md")), "x");
    EXPECT_FALSE(controller.windowForDocument(QUrl::fromLocalFile(harness.docs("Frame.md"))));

    // An untitled document closed so, its words written into a bundle that replaces it, leaves no
    // draft that would come back at the next start.
    AppDocument* untitled = harness.newDraft(QStringLiteral("Moved into a bundle"));
    controller.closeWithoutAsking(WindowToken{controller.windowOf(*untitled)});
    EXPECT_TRUE(harness.draftFiles().isEmpty());
}
