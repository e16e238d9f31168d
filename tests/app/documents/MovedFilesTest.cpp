/*
 * Follows open documents whose files are renamed, moved, deleted or rewritten on disk behind the
 * application's back, and checks where their text ends up and what the writer is told. A test
 * opens documents through the harness, changes the disk directly, then runs a command, an autosave
 * or a timer and compares files, window titles and alerts. The harness's fake alerts record plain
 * messages in said and those awaiting a reply in asked. Timers are mostly run out by hand, so that
 * the order of events is the test's own. The last tests cover leftovers of interrupted saves and
 * the longest file name.
 */
#include "app/documents/AppDocumentController.h"

#include "AppTestSupport.h"
#include "app/documents/AppDocument.h"
#include "app/documents/DocumentSaveDialog.h"
#include "app/startup/MessageBoxAlerts.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

using namespace bw;
using bw::test::bytesOf;
using bw::test::ControllerHarness;
using bw::test::membersOf;
using bw::test::waitUntil;
using bw::test::writeBytes;

namespace {

// Hidden dialogs are passed over, since one that was closed may still be among the top-level
// widgets. Null means none is showing.
DocumentSaveDialog* visibleSaveDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<DocumentSaveDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

DocumentSaveDialog* openSaveDialog()
{
    // The result of the wait is dropped: after a timeout the second look returns null, which the
    // callers assert against.
    waitUntil([] { return visibleSaveDialog() != nullptr; });
    return visibleSaveDialog();
}

// Taken out as one list, so that a single comparison covers the number, order and wording of the
// alerts.
QStringList messages(const std::vector<test::FakeAlerts::Shown>& shown)
{
    QStringList result;
    for (const auto& alert : shown)
        result << alert.message;
    return result;
}

// A bundle with a small member besides its text and a picture.
QString writeBundle(const QString& path)
{
    writeBytes(path + "/text.markdown", "old");
    writeBytes(path + "/info.json", R"({"version":2})");
    writeBytes(path + "/assets/pic.png", QByteArray(4096, 'p'));
    return path;
}

// The bundle "ren" opened and edited, then deleted by another program.
AppDocument* openEditedThenDeleted(ControllerHarness& harness)
{
    // The document is edited while its bundle still exists, and no events are processed after the
    // removal. The command a test runs next is therefore the first to come upon the deletion.
    AppDocument* document = harness.open(writeBundle(harness.docs("ren.textbundle")));
    ControllerHarness::edit(*document, QStringLiteral("typed"));
    QDir(harness.docs("ren.textbundle")).removeRecursively();
    return document;
}

// One of the document's autosave timers runs out now.
void runOut(AppDocument& document, const QString& timer)
{
    auto* found = document.findChild<QTimer*>(timer);
    ASSERT_NE(found, nullptr);
    // Stopped first, or the timer could fire a second time when its real interval ends.
    found->stop();
    // QTimer's timeout is a private signal that other code cannot emit; calling it by name through
    // the meta-object gets round that.
    QMetaObject::invokeMethod(found, "timeout");
}

// The id of a process that has ended and been reaped.
QString endedProcess()
{
    const pid_t child = ::fork();
    // _exit leaves the child without running the exit handlers it shares with the test program.
    // The waitpid below matters as much: an ended child that nobody has waited for still holds its
    // process id.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return QString::number(child);
}

} // namespace

// Both cases go through one harness. After each rename, the copy and then the ordinary save must
// find the bundle's new place by themselves, with text, small member and picture intact.
TEST(MovedFiles, ABundleRenamedOrMovedIsSavedWhereItWentAndSavedAsElsewhereWhole)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    QDir().mkpath(harness.docs("moved"));
    const struct {
        const char* to;
        // The "[*]" is Qt's placeholder for the mark of unsaved changes, and windowTitle() returns
        // it as it was set. Renaming changes the title, while moving to another folder under the
        // same name leaves "ren".
        const char* title;
    } cases[] = {{"renamed.textbundle", "renamed[*]"}, {"moved/ren.textbundle", "ren[*]"}};
    for (const auto& c : cases) {
        AppDocument* document = harness.open(writeBundle(harness.docs("ren.textbundle")));
        ASSERT_NE(document, nullptr);
        ControllerHarness::edit(*document, QStringLiteral("typed"));
        ASSERT_TRUE(QDir().rename(harness.docs("ren.textbundle"), harness.docs(c.to)));

        // Saved as a copy first, while the document still knows only its old path.
        EXPECT_TRUE(ControllerHarness::finished([&](auto done) {
            controller.saveToPath(
                *document, harness.docs("copy.textbundle"), ContentType::textBundle, SaveOperation::saveTo, done);
        }));
        // The copy must not have changed which file the document follows: this save has to land in
        // the moved bundle.
        EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.save(*document, done); }));

        const QString moved = harness.docs(c.to);
        for (const QString& bundle : {moved, harness.docs("copy.textbundle")}) {
            EXPECT_EQ(bytesOf(bundle + "/text.markdown"), "typed") << c.to;
            // The edit touched only the text, so the other members show whether a save carries
            // over what it did not change.
            EXPECT_EQ(bytesOf(bundle + "/info.json"), R"({"version":2})") << c.to;
            EXPECT_EQ(bytesOf(bundle + "/assets/pic.png"), QByteArray(4096, 'p')) << c.to;
        }
        EXPECT_EQ(document->filePath(), moved) << c.to;
        EXPECT_EQ(controller.windowOf(*document)->windowTitle(), c.title);
        // A save to the remembered path would have made the old bundle again.
        EXPECT_FALSE(QFileInfo::exists(harness.docs("ren.textbundle"))) << c.to;
        EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();

        // Closed before its bundle is removed, so that no deletion is told into the next case,
        // which reuses the name "ren.textbundle" and expects no alerts.
        controller.closeWithoutAsking(WindowToken{controller.windowOf(*document)});
        QDir(moved).removeRecursively();
        QDir(harness.docs("copy.textbundle")).removeRecursively();
    }
}

// Every save replaces the bundle folder the members were read from: they are read from the new one.
TEST(MovedFiles, AfterItsOwnSavesABundleStillCarriesItsAssetsToACopy)
{
    ControllerHarness harness;
    // Put on disk before the start, so that restoreDrafts() finds it and opens it as a document.
    writeBundle(harness.drafts() + "/Untitled 1.textbundle");
    AppDocumentController& controller = harness.start();
    controller.restoreDrafts();
    ASSERT_EQ(controller.documents().size(), 1);
    AppDocument* draft = controller.documents()[0];
    AppDocument* titled = harness.open(writeBundle(harness.docs("ren.textbundle")));
    ControllerHarness::edit(*titled, QStringLiteral("first"));
    // This save puts a new folder in place of the one the bundle was opened from. The rename
    // further down then moves that new folder, so neither the first folder nor the old path can
    // supply the picture.
    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.save(*titled, done); }));
    ControllerHarness::edit(*titled, QStringLiteral("second"));
    ASSERT_TRUE(QDir().rename(harness.docs("ren.textbundle"), harness.docs("renamed.textbundle")));
    ControllerHarness::edit(*draft, QStringLiteral("draft"));
    // The autosave does to the draft's bundle what the save did to the titled one.
    EXPECT_TRUE(harness.autosaved(*draft));

    for (AppDocument* document : {titled, draft}) {
        const QString copy = harness.docs(document->displayName() + " copy.textbundle");
        EXPECT_TRUE(ControllerHarness::finished([&](auto done) {
            controller.saveToPath(*document, copy, ContentType::textBundle, SaveOperation::saveTo, done);
        }));
        // The copy takes the text as it stands in the window: "second" for the titled document,
        // although its own bundle still holds "first".
        EXPECT_EQ(bytesOf(copy + "/text.markdown"), document->text().toUtf8());
        EXPECT_EQ(bytesOf(copy + "/assets/pic.png"), QByteArray(4096, 'p')) << copy.toStdString();
    }
    EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();
}

// Walks one Save through the whole deletion: the alert, its answer, the Save dialog, the new
// bundle and the notice about what could not be saved.
TEST(MovedFiles, ADeletedBundleIsToldAndSavedAsANewOneWithoutWhatWasLost)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* document = openEditedThenDeleted(harness);

    // Empty until the command reports back, which keeps "not yet finished" apart from "finished
    // with false".
    std::optional<bool> saved;
    controller.save(*document, [&](bool result) { saved = result; });
    // Checked without waiting: the deletion must be found and told within the call to save().
    ASSERT_EQ(messages(harness.alerts.asked), QStringList{"The file of “ren” was deleted by another application."});
    // The document gives up its file before the alert is answered, and its text still counts as
    // unsaved.
    EXPECT_FALSE(document->hasFile());
    EXPECT_TRUE(document->isEdited());
    // The dialog waits for the alert's answer: opened at once, it would stand over the alert.
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleSaveDialog(), nullptr);
    harness.alerts.answer(0);
    auto* dialog = openSaveDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(harness.docs());
    dialog->selectFile(QStringLiteral("kept"));
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));

    EXPECT_TRUE(*saved);
    const QString kept = harness.docs("kept.textbundle");
    // The small info.json is written again although its folder is gone, while the 4096-byte
    // picture is lost. The empty assets folder stays, and the notice names "assets/pic.png".
    EXPECT_EQ(membersOf(kept), (QStringList{"assets", "info.json", "text.markdown"}));
    EXPECT_TRUE(membersOf(kept + "/assets").isEmpty());
    EXPECT_EQ(bytesOf(kept + "/text.markdown"), "typed");
    EXPECT_EQ(bytesOf(kept + "/info.json"), R"({"version":2})");
    EXPECT_FALSE(QFileInfo::exists(harness.docs("ren.textbundle")));
    ASSERT_EQ(harness.alerts.said.size(), 1u);
    EXPECT_EQ(harness.alerts.said[0].message, "Some items of “ren” could not be saved.");
    EXPECT_TRUE(harness.alerts.said[0].informative.contains("assets/pic.png"));
}

// With the application's own alerts: the writer meets the alert, then what the command opens next,
// and each takes the keys while it is up.
TEST(MovedFiles, ADeletionFoundByTheWritersCommandIsAnsweredBeforeWhatFollows)
{
    using Command = std::function<void(AppDocumentController&, AppDocument&, std::function<void(bool)>)>;
    const struct {
        const char* name;
        Command command;
        // Else the question whether to keep the now untitled document.
        bool opensTheSaveDialog;
    } cases[] = {
        {"Save", [](auto& controller, auto& document, auto done) { controller.save(document, done); }, true},
        {"Save As", [](auto& controller, auto& document, auto done) { controller.saveAs(document, done); }, true},
        {"Save To", [](auto& controller, auto& document, auto done) { controller.saveTo(document, done); }, true},
        {"Close", [](auto& controller, auto& document, auto done) { controller.close(document, done); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness harness;
        MessageBoxAlerts alerts;
        Alerts::setShared(&alerts);
        // Runs before alerts and the harness are destroyed, since locals go in reverse order, so
        // the shared pointer does not outlive the message boxes.
        const auto restoreAlerts = qScopeGuard([&harness] { Alerts::setShared(&harness.alerts); });
        AppDocumentController& controller = harness.start();
        AppDocument* document = openEditedThenDeleted(harness);
        QWidget* window = controller.windowOf(*document);
        // The window must be active at the outset for the last check, that it gets the focus back,
        // to mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));

        std::optional<bool> done;
        c.command(controller, *document, [&](bool result) { done = result; });
        // The command has returned while its alert is still up, so the alert must not block in an
        // event loop of its own.
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), "The file of “ren” was deleted by another application.");
        EXPECT_EQ(visibleSaveDialog(), nullptr);

        // Sent to the window and not to a chosen button, so the key goes where the focus is, as
        // the writer's own would.
        QTest::keyClick(alert->windowHandle(), Qt::Key_Return);
        if (c.opensTheSaveDialog) {
            DocumentSaveDialog* dialog = openSaveDialog();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        } else {
            // No wait here: the question must already be up when the key press has been handled.
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->text(), "Do you want to keep the new document “ren”?");
            QTest::keyClick(question->windowHandle(), Qt::Key_Escape);
        }
        ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
        // Escape in the Save dialog or at the question cancels the whole command, which has to
        // report false.
        EXPECT_FALSE(*done);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // With both boxes gone, the next keys must go to the document again.
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    }
}

// Autosaved after its bundle was deleted, the text goes to a draft: what is said of the items left
// out never calls that saving the document.
TEST(MovedFiles, ItemsLeftOutOfADraftAreToldAsADraftsNotTheDocuments)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    AppDocument* document = openEditedThenDeleted(harness);

    std::optional<bool> failed;
    // The callback gets an error that is empty on success, so false here means the autosave
    // worked.
    controller.autosave(DocumentToken{document}, [&](const auto& error) { failed = error.has_value(); });
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(*failed);
    EXPECT_FALSE(document->hasFile());
    ASSERT_EQ(harness.draftFiles().size(), 1);
    // Two messages are expected, and the one about the items comes second. The count is asserted
    // because said[1] is read next.
    ASSERT_EQ(harness.alerts.said.size(), 2u) << messages(harness.alerts.said).join(", ").toStdString();
    EXPECT_EQ(harness.alerts.said[1].message, "Some items of “ren” could not be saved.");
    EXPECT_TRUE(harness.alerts.said[1].informative.endsWith("The text was kept in a draft until it is saved."))
        << harness.alerts.said[1].informative.toStdString();
}

// One document is taken through both fates. The rename must be noticed without a save, and the
// deletion must not be undone by an autosave.
TEST(MovedFiles, AFileRenamedIsFollowedAndOneDeletedIsNeverWrittenAgainUnasked)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Notes.md"), "old");
    AppDocument* document = harness.open(harness.docs("Notes.md"));
    QWidget* window = controller.windowOf(*document);

    ASSERT_TRUE(QFile::rename(harness.docs("Notes.md"), harness.docs("Renamed.md")));
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == "Renamed[*]"; }))
        << window->windowTitle().toStdString();
    ControllerHarness::edit(*document, QStringLiteral("typed"));
    EXPECT_TRUE(harness.autosaved(*document));
    EXPECT_EQ(bytesOf(harness.docs("Renamed.md")), "typed");
    // Only the new name may exist; an autosave to the old path would show up here as a second
    // file.
    EXPECT_EQ(membersOf(harness.docs()), QStringList{"Renamed.md"});

    ControllerHarness::edit(*document, QStringLiteral("typed again"));
    // Removed after the edit, so the autosave has text to write and no file to write it to.
    QFile::remove(harness.docs("Renamed.md"));
    EXPECT_TRUE(harness.autosaved(*document));
    EXPECT_TRUE(membersOf(harness.docs()).isEmpty());
    EXPECT_EQ(messages(harness.alerts.said), QStringList{"The file of “Renamed” was deleted by another application."});
    // The window keeps the last name although there is no file any more, and the text still counts
    // as edited.
    EXPECT_EQ(window->windowTitle(), "Renamed[*]");
    EXPECT_TRUE(document->isEdited());
    // Until the writer saves it, the text lives on as a draft.
    ASSERT_EQ(harness.draftFiles().size(), 1);
    EXPECT_EQ(MarkdownFile::read(harness.drafts() + "/" + harness.draftFiles()[0]).document.text(), "typed again");
}

// Sync tools and other editors save by deleting the file, or moving it to the trash, and writing
// the new one a moment later. The watcher looks in between; the file is back by the autosave.
TEST(MovedFiles, AFileTakenAwayAndWrittenBackByAnotherProgramIsAChangeNotADeletion)
{
    const struct {
        const char* name;
        std::function<bool(const QString& path, const QString& trash)> takeAway;
    } cases[] = {
        {"deleted", [](const QString& path, const QString&) { return QFile::remove(path); }},
        {"moved to the trash",
            [](const QString& path, const QString& trash) {
                // The file is taken away twice in each case, and QFile::rename does not overwrite:
                // without this, the second move would fail on the first one's file.
                QFile::remove(trash + "/Notes.md");
                return QDir().mkpath(trash) && QFile::rename(path, trash + "/Notes.md");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness harness;
        AppDocumentController& controller = harness.start();
        const QString path = harness.docs("Notes.md");
        // The path follows the usual layout of the trash on Linux. A move to an ordinary folder
        // would be followed as a rename.
        const QString trash = harness.docs(".local/share/Trash/files");
        writeBytes(path, "old");
        AppDocument* document = harness.open(path);
        auto* pause = document->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
        ASSERT_NE(pause, nullptr);
        // The watcher's look at the gap starts the autosave that settles it.
        const auto takeAwayAndWaitForTheWatcher
            = [&] { return c.takeAway(path, trash) && waitUntil([&] { return pause->isActive(); }); };

        // Unedited, the document takes the new file's text as soon as it is back.
        ASSERT_TRUE(takeAwayAndWaitForTheWatcher());
        // A gap alone is not yet a deletion: the document holds on to its file until the autosave
        // has looked.
        EXPECT_TRUE(document->hasFile());
        writeBytes(path, "theirs");
        EXPECT_TRUE(waitUntil([&] { return document->text() == "theirs"; })) << document->text().toStdString();
        // Besides letting the autosave find the file back, this stops the timer. Left running, it
        // would satisfy the next wait before the watcher had seen the second gap.
        runOut(*document, AppDocumentController::autosavePauseTimerName);

        // Words typed in the gap wait in a draft, and the next save asks whose version wins.
        ASSERT_TRUE(takeAwayAndWaitForTheWatcher());
        // The order makes the conflict: the words are typed while the file is away, the other
        // program's version comes back, and only then does the autosave look.
        ControllerHarness::edit(*document, QStringLiteral("typed"));
        writeBytes(path, "theirs again");
        runOut(*document, AppDocumentController::autosavePauseTimerName);
        EXPECT_EQ(document->filePath(), path);
        EXPECT_EQ(controller.windowOf(*document)->windowTitle(), "Notes[*]");
        EXPECT_TRUE(waitUntil([&] { return harness.draftFiles().size() == 1; }));
        std::optional<bool> saved;
        controller.save(*document, [&](bool result) { saved = result; });
        // The question speaks of a change, not of a deletion, though the file was gone for a
        // while. The reply 0 makes the typed text win, as the file's bytes show below.
        ASSERT_EQ(messages(harness.alerts.asked), QStringList{"“Notes” was changed by another application."});
        harness.alerts.answer(0);
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        EXPECT_TRUE(*saved);
        EXPECT_EQ(bytesOf(path), "typed");
        // The alerts of the whole case are gathered here, so neither gap may have been told as a
        // deletion.
        EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();
    }
}

// An alert takes the keyboard: one the writer did not ask for waits until the typing pauses, or
// the keys typed meanwhile go into it and are lost.
TEST(MovedFiles, ADeletionWhileTheWriterTypesIsToldOnceTheTypingPauses)
{
    ControllerHarness harness;
    harness.start();
    writeBytes(harness.docs("Notes.md"), "old");
    AppDocument* document = harness.open(harness.docs("Notes.md"));
    ControllerHarness::edit(*document, QStringLiteral("typing on"));
    auto* pause = document->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
    // The running pause timer is what makes the typing count as still going on.
    ASSERT_TRUE(pause && pause->isActive());

    // The autosave that comes while the typing goes on finds the file deleted.
    QFile::remove(harness.docs("Notes.md"));
    runOut(*document, AppDocumentController::autosaveLatestTimerName);
    // The deletion is already known, since the document has given up its file, but the alert is
    // held back.
    ASSERT_FALSE(document->hasFile());
    EXPECT_TRUE(harness.alerts.said.empty());

    // With an interval of 0 the timer fires as soon as events are processed, which stands for the
    // writer's pause.
    pause->setInterval(0);
    pause->start();
    ASSERT_TRUE(waitUntil([&] { return !harness.alerts.said.empty(); }));
    EXPECT_EQ(messages(harness.alerts.said), QStringList{"The file of “Notes” was deleted by another application."});
    EXPECT_EQ(document->text(), "typing on");
}

// A deletion held back for a pause concerns the file the document followed then: a Save before
// the pause tells it first, and once the text follows a new file the pause has nothing to tell.
TEST(MovedFiles, ADeletionHeldBackIsToldByTheNextSaveAndNotAfterTheTextFollowsANewFile)
{
    using Command = std::function<void(AppDocumentController&, AppDocument&, std::function<void(bool)>)>;
    // In two cases the deletion is found and held back before the command; in the third it is
    // found while the Save As dialog is up.
    const struct {
        const char* name;
        Command command;
        // Else deleted while the Save dialog is open.
        bool deletedBeforeTheCommand;
    } cases[] = {
        {"Save", [](auto& controller, auto& document, auto done) { controller.save(document, done); }, true},
        {"Save As", [](auto& controller, auto& document, auto done) { controller.saveAs(document, done); }, true},
        {"Save As, deleted while its dialog is open",
            [](auto& controller, auto& document, auto done) { controller.saveAs(document, done); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness harness;
        AppDocumentController& controller = harness.start();
        writeBytes(harness.docs("Notes.md"), "old");
        AppDocument* document = harness.open(harness.docs("Notes.md"));
        ControllerHarness::edit(*document, QStringLiteral("typing on"));
        auto* pause = document->findChild<QTimer*>(AppDocumentController::autosavePauseTimerName);
        ASSERT_NE(pause, nullptr);
        // Found by the autosave that comes while the typing goes on, and held back.
        const auto deleteWhileTyping = [&] {
            QFile::remove(harness.docs("Notes.md"));
            runOut(*document, AppDocumentController::autosaveLatestTimerName);
            // True only if the autosave has found the deletion and told nothing yet, the state
            // both uses of this need.
            return !document->hasFile() && harness.alerts.said.empty();
        };

        if (c.deletedBeforeTheCommand) {
            ASSERT_TRUE(deleteWhileTyping());
        }
        std::optional<bool> saved;
        c.command(controller, *document, [&](bool result) { saved = result; });
        if (c.deletedBeforeTheCommand) {
            EXPECT_EQ(
                messages(harness.alerts.asked), QStringList{"The file of “Notes” was deleted by another application."});
            // The expectation above does not end the test, so the reply is called only if an alert
            // has set it.
            if (harness.alerts.answer)
                harness.alerts.answer(0);
        }
        DocumentSaveDialog* dialog = openSaveDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(harness.docs());
        dialog->selectFile(QStringLiteral("Kept"));
        if (!c.deletedBeforeTheCommand) {
            ASSERT_TRUE(deleteWhileTyping());
        }
        dialog->accept();
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        ASSERT_TRUE(*saved);
        // The extension is left open; what counts is that the document now follows the new file.
        EXPECT_EQ(QFileInfo(document->filePath()).completeBaseName(), "Kept");

        // The writer pauses.
        pause->stop();
        // The pause that would have told the held-back deletion comes now. The document follows
        // "Kept", so news about "Notes" would be out of date.
        QMetaObject::invokeMethod(pause, "timeout");
        EXPECT_TRUE(harness.alerts.said.empty()) << messages(harness.alerts.said).join(", ").toStdString();
        // Found before the command, the deletion is told exactly once, by the command itself.
        // Found under the open dialog, it is not told at all, because the text has its new file by
        // then.
        EXPECT_EQ(harness.alerts.asked.size(), c.deletedBeforeTheCommand ? 1u : 0u);
    }
}

// Four edited documents cover a file and a bundle, each once moved and once deleted. Moved ones
// are written where they went, deleted ones become drafts, and no alert may be raised.
TEST(MovedFiles, AtTheSessionsEndTheTypedTextOfMovedAndDeletedFilesIsOnDisk)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Moved.md"), "old");
    writeBytes(harness.docs("Deleted.md"), "old");
    AppDocument* moved = harness.open(harness.docs("Moved.md"));
    AppDocument* deleted = harness.open(harness.docs("Deleted.md"));
    AppDocument* bundle = harness.open(writeBundle(harness.docs("ren.textbundle")));
    AppDocument* renamedBundle = harness.open(writeBundle(harness.docs("other.textbundle")));
    ControllerHarness::edit(*moved, QStringLiteral("moved text"));
    ControllerHarness::edit(*deleted, QStringLiteral("deleted text"));
    ControllerHarness::edit(*bundle, QStringLiteral("bundle text"));
    ControllerHarness::edit(*renamedBundle, QStringLiteral("renamed bundle text"));
    QFile::rename(harness.docs("Moved.md"), harness.docs("Elsewhere.md"));
    QFile::remove(harness.docs("Deleted.md"));
    QDir(harness.docs("ren.textbundle")).removeRecursively();
    QDir().rename(harness.docs("other.textbundle"), harness.docs("new name.textbundle"));

    // The checks follow without processing any events, so everything must be on disk when this
    // call returns.
    controller.saveEverythingNow();

    EXPECT_EQ(bytesOf(harness.docs("Elsewhere.md")), "moved text");
    EXPECT_EQ(bytesOf(harness.docs("new name.textbundle/text.markdown")), "renamed bundle text");
    EXPECT_EQ(bytesOf(harness.docs("new name.textbundle/assets/pic.png")), QByteArray(4096, 'p'));
    // Neither the deleted names nor the old names of the moved ones may come back.
    EXPECT_EQ(membersOf(harness.docs()), (QStringList{"Elsewhere.md", "new name.textbundle"}));
    QStringList drafts;
    for (const QString& name : harness.draftFiles())
        drafts << MarkdownFile::read(harness.drafts() + "/" + name).document.text();
    // The order of the draft files says nothing about the order of their texts, so the texts are
    // sorted before the comparison.
    drafts.sort();
    EXPECT_EQ(drafts, (QStringList{"bundle text", "deleted text"}));
    EXPECT_TRUE(harness.alerts.said.empty());
    EXPECT_TRUE(harness.alerts.asked.empty());
}

// The names of working files carry a process id. Those of an ended process are cleared away, while
// one with the test's own id stands for a save still under way and must stay.
TEST(MovedFiles, LeftoversOfAKilledRunGoAtStartAndAtTheNextSaveWhileARunningOnesStay)
{
    ControllerHarness harness;
    const QString ended = endedProcess();
    const QString running = QString::number(::getpid());
    writeBytes(harness.drafts() + "/.brellonwick-" + ended + "-1s3w812k.saving/text.markdown", "half");
    writeBytes(harness.drafts() + "/.brellonwick-" + running + "-1s3w812k.saving/text.markdown", "in flight");
    // This one lies next to a document and not among the drafts. It is looked for only after the
    // save, when "Doc.md" has to be alone in the folder.
    writeBytes(harness.docs(".brellonwick-" + ended + "-2b.saving"), QByteArray(4096, 'x'));
    writeBytes(harness.docs("Doc.md"), "old");
    AppDocumentController& controller = harness.start();

    EXPECT_EQ(membersOf(harness.drafts()), QStringList{".brellonwick-" + running + "-1s3w812k.saving"});
    // A leftover holds a text.markdown like a bundle's, yet it must not turn up as a document.
    EXPECT_TRUE(controller.documents().isEmpty());
    AppDocument* document = harness.open(harness.docs("Doc.md"));
    ControllerHarness::edit(*document, QStringLiteral("new"));
    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.save(*document, done); }));
    EXPECT_EQ(membersOf(harness.docs()), QStringList{"Doc.md"});
}

TEST(MovedFiles, ANameOf255BytesSavesInPlaceAndOneOf256IsRefusedByTheSaveDialog)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    // 252 letters and the 3 of ".md" make exactly 255 bytes. Nothing can be added to such a name,
    // so a save in place cannot use a working file named after the document with something
    // appended.
    const QString longest = QString(252, QLatin1Char('L')) + ".md";
    writeBytes(harness.docs(longest), "old");
    AppDocument* document = harness.open(harness.docs(longest));
    ControllerHarness::edit(*document, QStringLiteral("typed"));

    EXPECT_TRUE(ControllerHarness::finished([&](auto done) { controller.save(*document, done); }));
    EXPECT_EQ(bytesOf(harness.docs(longest)), "typed");
    EXPECT_EQ(membersOf(harness.docs()), QStringList{longest});

    std::optional<bool> saved;
    controller.saveAs(*document, [&](bool result) { saved = result; });
    auto* dialog = openSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The "é" takes two bytes: with its extension the name is one byte too long.
    const QString extension = "." + dialog->chosenType().preferredExtension();
    const QString stem = QString(254 - extension.size(), QLatin1Char('M')) + QStringLiteral("é");
    // Shows that the limit is counted in bytes: with ".md", 251 letters, the two-byte "é" and the
    // 3 of the extension make 256 bytes but only 255 characters. The assertion fails early if the
    // system encodes "é" in another length.
    ASSERT_EQ(QFile::encodeName(stem + extension).size(), 256);
    dialog->selectFile(stem);
    dialog->accept();
    // The refusal must come within accept(), so nothing is waited for.
    ASSERT_EQ(harness.alerts.said.size(), 1u);
    EXPECT_TRUE(harness.alerts.said[0].message.startsWith("The name “MMM"))
        << harness.alerts.said[0].message.toStdString();
    EXPECT_TRUE(harness.alerts.said[0].informative.contains("256")) << harness.alerts.said[0].informative.toStdString();
    // The dialog stays open for another name and the command has not ended yet; only the rejection
    // below makes it report false.
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(membersOf(harness.docs()), QStringList{longest});
}
