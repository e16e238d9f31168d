/*
 * Drives a window's export and copy actions through to the files or the clipboard. openWith opens
 * a window and makes actions the object that acts on it; a test then sets destination, the answer
 * to the save panel, and wraps the call in exported where it has to wait for the export to finish.
 * Alerts, save requests, opened pages and usage counts are recorded, and the controller decides
 * whether the autosave before an export succeeds, fails or waits. Archives are read back with the
 * unzip program.
 */
#include "ExportTestSupport.h"
#include "app/export/ExportCommands.h"
#include "document/files/BundleAssets.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "export/DocumentExport.h"
#include "export/ExportAssets.h"
#include "export/word/WordExport.h"
#include "math/MathTypesetter.h"
#include "rendering/ImageStore.h"
#include "rendering/MathRenderer.h"
#include "rendering/MediaStore.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::bytesOf;
using test::membersOf;
using test::waitUntil;
using test::writeBytes;

// What a user would see: items that do not suit the window stay in the menu but hidden, so
// positions in actions() differ from positions in this list.
QStringList visibleTitles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator())
            titles.append(action->text());
    return titles;
}

QStringList zipEntries(const QString& archive)
{
    QProcess unzip;
    // -Z1 prints bare member names, one per line, with folders ending in a slash. They are sorted
    // so that tests do not depend on the order in which the archive was written. If unzip fails,
    // the list is empty.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    unzip.waitForFinished(30000);
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QByteArray zipPart(const QString& archive, const QString& part)
{
    QProcess unzip;
    // -p writes the member's bytes to standard output with nothing around them, so they can be
    // compared directly.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, part});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The one file with the suffix somewhere under the folder.
QString writtenUnder(const QString& folder, const QString& suffix)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (file.endsWith(suffix))
            found.append(file);
    }
    // Two matches count as a failure just like none, so a stray second file shows up as an empty
    // path instead of one of the two being picked.
    return found.size() == 1 ? found.front() : QString();
}

// Stores whose formulas, typeset off the window's thread, wait until the test lets them go: an
// export holds there for as long as the test likes. On the window's thread they typeset at once,
// so the window's own styling never waits.
struct LatchedStores {
    // entered gets one permit for each formula that reaches a worker, and released is what that
    // worker then waits for. A test acquires the first to know the export is under way and
    // releases the second to let it go on.
    QSemaphore entered;
    QSemaphore released;
    ImageStore pictures;
    MediaStore media;
    // math is built on pictures and so has to be declared after it. The function captures this, so
    // the object must stay where it was made while anything typesets through it.
    MathRenderer math{pictures, [this](const QString& latex, const math::MathRequest& request) {
                          if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                              entered.release();
                              released.acquire();
                          }
                          return math::MathTypesetter::typeset(latex, request);
                      }};
    LibavVideoStill videos;

    ExportStores stores() { return {pictures, media, math, videos}; }
};

class ExportActionsTest : public ::testing::Test, public test::ExportFixture {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // A TextBundle holding its text and one picture.
    QString bundle(const QString& name)
    {
        const QString at = path(name);
        writeBytes(at + "/text.markdown", "# Trip\n![](assets/boat.png)\n");
        // The picture is just text. The exports that use this bundle copy media byte for byte, so
        // nothing has to decode it.
        writeBytes(at + "/assets/boat.png", "a boat");
        return at;
    }

    void select(DocumentWindow& window, TextRange range) { window.editorView().textView().setSelectedRange(range); }

    QTemporaryDir folder;
};

TEST_F(ExportActionsTest, TheExportSectionFollowsTheWindowItActsOn)
{
    const QStringList six{"Export as Markdown…", "Export as ZIP…", "Export as Plain Text…", "Export as HTML…",
        "Export as Word Document…", "Export to Google Docs…"};
    // The menu sections get a function that reads this variable, so assigning it later changes the
    // window they act on. openWith replaces actions, so focused has to be set again after each
    // call.
    ExportActions* focused = nullptr;
    QMenu file;
    ExportCommands::addExportSection(file, [&] { return focused; });
    EXPECT_EQ(visibleTitles(file), six);
    // With no window focused the items do nothing.
    file.actions().at(2)->trigger();
    EXPECT_TRUE(requests.empty());

    openWith("# Notes");
    focused = actions;
    // The menu is never opened here, so the signal is sent by hand; it is what makes the section
    // fit itself to the focused window.
    emit file.aboutToShow();
    EXPECT_EQ(visibleTitles(file), six);
    // Index 2 counts separators and hidden actions as well, so it is not the third of the six
    // titles: the md suffix shows that this is the Markdown export.
    file.actions().at(2)->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultSuffix, "md");

    openWith("INT. HOUSE - DAY\n", true);
    focused = actions;
    emit file.aboutToShow();
    EXPECT_EQ(visibleTitles(file), QStringList{"Export as PDF…"});

    QMenu edit;
    ExportCommands::addCopySection(edit, [&] { return focused; });
    // The screenplay is still the focused one, yet both items are listed: this menu has not been
    // told that it is about to show.
    EXPECT_EQ(visibleTitles(edit), QStringList({"Copy as Plain Text", "Copy as HTML"}));
}

TEST_F(ExportActionsTest, TheContextMenuGainsTheCopyItemsAfterCopyExceptForScreenplays)
{
    const QStringList items{"Copy as Plain Text", "Copy as HTML", "Copy to Google Docs…"};
    DocumentWindow& window = openWith("Some *words* here.");
    QMenu menu;
    menu.addAction("Cut");
    menu.addAction("Copy")->setShortcut(QKeySequence::Copy);
    menu.addAction("Paste");
    actions->addToContextMenu(menu);
    EXPECT_EQ(visibleTitles(menu), QStringList({"Cut", "Copy"}) + items + QStringList{"Paste"});
    // Nothing selected: the two copy items are off, the hand-off is not.
    EXPECT_FALSE(menu.actions().at(2)->isEnabled());
    EXPECT_FALSE(menu.actions().at(3)->isEnabled());
    EXPECT_TRUE(menu.actions().at(4)->isEnabled());

    // A range is a start and a length: 5 and 7 cover "*words*", asterisks included.
    select(window, {5, 7});
    QMenu withoutCopy;
    withoutCopy.addAction("Look Up");
    actions->addToContextMenu(withoutCopy);
    // Without a Copy item to follow, the three items go to the end of the menu.
    EXPECT_EQ(visibleTitles(withoutCopy), QStringList{"Look Up"} + items);
    EXPECT_TRUE(withoutCopy.actions().at(1)->isEnabled());

    openWith("INT. HOUSE - DAY\n", true);
    QMenu screenplay;
    screenplay.addAction("Copy");
    actions->addToContextMenu(screenplay);
    EXPECT_EQ(visibleTitles(screenplay), QStringList{"Copy"});
}

TEST_F(ExportActionsTest, PanelsProposeTheDocumentNameWithTheFormatsExtension)
{
    DocumentWindow& untitled = openWith("text");
    // [*] is Qt's placeholder for the mark of unsaved changes. It has to be gone from the proposed
    // name, or the file would be called "Untitled 3[*].html".
    untitled.setWindowTitle("Untitled 3[*]");
    actions->exportAsHTML();
    openWith("text", false, path("a.b.md"));
    actions->exportAsHTML();
    actions->exportAsWord();
    actions->exportAsPlainText();
    DocumentWindow& script = openWith("INT. HOUSE - DAY\n", true);
    script.setWindowTitle("Untitled 4[*]");
    actions->exportScreenplayAsPDF();

    QStringList proposed;
    for (const ExportDestination& request : requests)
        proposed.append(request.proposedName);
    // Only the last suffix is dropped: a.b.md becomes a.b.html, not a.html. Both HTML exports are
    // counted although this test names no destination, so asking for the panel is enough.
    EXPECT_EQ(proposed, QStringList({"Untitled 3.html", "a.b.html", "a.b.docx", "a.b.txt", "Untitled 4.pdf"}));
    EXPECT_EQ(counted(UsageFeature::exportHTML), 2);
    EXPECT_EQ(counted(UsageFeature::screenplayPDF), 1);
}

TEST_F(ExportActionsTest, ABundlesMediaAreCopiedOnlyOnceTheAutosaveHasCompleted)
{
    openWith("# Trip\n![](assets/boat.png)\n", false, bundle("Trip.textbundle"));
    // The autosave is asked for but not completed; the controller keeps its completion in pending.
    // Calling that with no error lets the export go on. Until then the output folder must stay
    // empty, as the media are read from the bundle on disk.
    controller.autosaves = test::AutosavingController::Autosave::waits;
    destination = path("out/Trip.md");
    QDir().mkpath(path("out"));

    actions->exportAsMarkdown();
    ASSERT_EQ(controller.asked, 1);
    EXPECT_TRUE(membersOf(path("out")).isEmpty());
    EXPECT_TRUE(exported([&] { controller.pending(std::nullopt); }));
    // With media to carry, the chosen Trip.md becomes a folder "Trip (Markdown)" that holds the
    // text and its assets, so the relative links still work.
    EXPECT_EQ(bytesOf(path("out/Trip (Markdown)/assets/boat.png")), "a boat");
    EXPECT_EQ(bytesOf(path("out/Trip (Markdown)/Trip.md")), "# Trip\n![](assets/boat.png)\n");
    EXPECT_EQ(counted(UsageFeature::exportMarkdown), 1);

    // Saved under another name, the archive still holds the document's folder; it is not counted.
    destination = path("out/Holiday.zip");
    EXPECT_TRUE(exported([&] {
        actions->exportAsZip();
        controller.pending(std::nullopt);
    }));
    EXPECT_EQ(zipEntries(destination),
        QStringList({"Trip/", "Trip/Trip.md", "Trip/assets/", "Trip/assets/boat.png"}));
    EXPECT_TRUE(alerts.said.empty());
    // One feature on that day, the Markdown export; the ZIP export added none.
    EXPECT_EQ(usage.days().value(usage.dayKey(usageEnvironment.clock)).features.size(), 1);
}

// The export is how the words get out when the document's own disk is full or its file was changed
// elsewhere: a failed autosave, which the controller tells of, does not stop it. What the autosave
// did not put on disk, a picture pasted since the last save, is named instead of silently missing.
TEST_F(ExportActionsTest, AFailedAutosaveStillExportsTheTextAndNamesTheMediaNotOnDisk)
{
    const QString text = "# Trip\n![](assets/boat.png)\n![](assets/sea.png)\n";
    openWith(text, false, bundle("Trip.textbundle"));
    // The second picture is added to the open document only. With every autosave failing it never
    // reaches the bundle on disk, while boat.png is there from the start.
    ASSERT_EQ(documents.back()->assets()->add("waves", "sea", "png"), "assets/sea.png");
    controller.autosaves = test::AutosavingController::Autosave::fails;
    QDir().mkpath(path("out"));

    destination = path("out/Trip.md");
    EXPECT_TRUE(exported([&] { actions->exportAsMarkdown(); }));
    EXPECT_EQ(bytesOf(path("out/Trip (Markdown)/Trip.md")), text.toUtf8());
    // The text still links to sea.png, but only the picture found on disk is copied.
    EXPECT_EQ(membersOf(path("out/Trip (Markdown)/assets")), QStringList{"boat.png"});
    destination = path("out/Trip.zip");
    EXPECT_TRUE(exported([&] { actions->exportAsZip(); }));
    EXPECT_EQ(zipPart(destination, "Trip/Trip.md"), text.toUtf8());
    EXPECT_EQ(zipPart(destination, "Trip/assets/boat.png"), "a boat");

    // Each export asks for an autosave of its own, even after one has failed, and each tells of
    // the missing picture in its own words.
    EXPECT_EQ(controller.asked, 2);
    ASSERT_EQ(alerts.said.size(), 2u);
    EXPECT_EQ(alerts.said[0].message, "Some images were not copied");
    EXPECT_EQ(alerts.said[1].message, "Some images were not archived");
    for (const auto& said : alerts.said)
        EXPECT_EQ(said.informative,
            "These were added since the document was last saved, so they are not on disk yet: sea.png.");
}

TEST_F(ExportActionsTest, APlainFileNeverCopiesMediaButHtmlAndWordCarryItsPictures)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(path("docs/assets"));
    ASSERT_TRUE(picture.save(path("docs/assets/red.png")));
    openWith("Red: ![](assets/red.png)\n", false, path("docs/Notes.md"));

    QDir().mkpath(path("md"));
    destination = path("md/Notes.md");
    EXPECT_TRUE(exported([&] { actions->exportAsMarkdown(); }));
    // The Markdown export leaves the picture behind, so there is no need for a folder and the file
    // lands exactly where it was chosen. The HTML export below does carry it and writes a folder.
    EXPECT_EQ(membersOf(path("md")), QStringList{"Notes.md"});

    destination = path("html/Notes.html");
    QDir().mkpath(path("html"));
    EXPECT_TRUE(exported([&] { actions->exportAsHTML(); }));
    EXPECT_EQ(membersOf(path("html/Notes (HTML)/assets")), QStringList{"red.png"});
    EXPECT_TRUE(bytesOf(path("html/Notes (HTML)/Notes.html")).contains("assets/red.png"));

    destination = path("word/Notes.docx");
    QDir().mkpath(path("word"));
    EXPECT_TRUE(exported([&] { actions->exportAsWord(); }));
    EXPECT_TRUE(zipEntries(destination).join(' ').contains("word/media/")) << zipEntries(destination).join(' ').toStdString();
    EXPECT_TRUE(alerts.said.empty());
}

TEST_F(ExportActionsTest, HtmlAndWordRunOnAWorkerFromTheTextAsItWasWhenChosen)
{
    struct Case {
        const char* file;
        void (ExportActions::*run)();
    };
    // The formula is what stops the worker: a text without one would never reach the latched
    // typesetter, and the wait on entered below would run out.
    const QString original = QStringLiteral("# Sums\n\nThe square $x^2$ grows.\n");
    for (const Case& format :
        {Case{"Notes.html", &ExportActions::exportAsHTML}, Case{"Notes.docx", &ExportActions::exportAsWord}}) {
        SCOPED_TRACE(format.file);
        LatchedStores latched;
        exportStores.emplace(latched.stores());
        // No delay, so the busy indication appears while the worker is held instead of only after
        // a long export.
        progressDelay = std::chrono::milliseconds(0);
        const QString document = path("docs/Notes.md");
        DocumentWindow& window = openWith(original, false, document);
        // However the case ends, the worker finishes before the stores it reads go.
        const auto finish = qScopeGuard([&] {
            // Far more permits than there are formulas, so the worker cannot block again. The
            // guard is declared after latched and so runs before it is destroyed. The exchange
            // leaves actions null rather than pointing at a deleted object.
            latched.released.release(100);
            delete std::exchange(actions, nullptr);
        });
        const QString folder = path(QStringLiteral("async-") + format.file);
        QDir().mkpath(folder);
        destination = folder + u'/' + format.file;

        bool finished = false;
        QObject::connect(actions, &ExportActions::exportFinished, [&] { finished = true; });
        (actions->*format.run)();
        // Once this succeeds the worker is known to stand inside the formula, so everything up to
        // the release happens in the middle of the export. Thirty seconds is the limit, not the
        // usual wait.
        ASSERT_TRUE(latched.entered.tryAcquire(1, 30000));

        // While the export waits on its worker, the window's events go on: a queued call arrives,
        // the busy indication shows, and what the writer types reaches the text.
        bool delivered = false;
        QMetaObject::invokeMethod(
            &window, [&] { delivered = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(waitUntil([&] { return delivered && window.findChild<QWidget*>("exportProgress"); }));
        // The text changes after the export was chosen but before it is done. If the worker read
        // the window's text instead of its own copy, the result would differ from the one made
        // from original.
        QTest::keyClicks(&window.editorView().textView(), QStringLiteral("Typed meanwhile. "));
        EXPECT_NE(window.editorView().textView().text(), original);
        EXPECT_FALSE(finished);

        latched.released.release(100);
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_EQ(window.findChild<QWidget*>("exportProgress"), nullptr);
        EXPECT_TRUE(alerts.said.empty());

        // The same bytes as the export made at once on this thread from the text as chosen.
        const QString sync = path(QStringLiteral("sync-") + format.file);
        QDir().mkpath(sync);
        // The latched stores serve here too: on the window's thread they do not wait. The folder
        // differs but the file name is the same, so links to assets come out alike.
        ExportStores stores = latched.stores();
        ExportAssets assets(sync + u'/' + format.file);
        if (format.run == &ExportActions::exportAsHTML) {
            const QString body
                = DocumentExport::html(original, QUrl::fromLocalFile(document), ExportTarget::html, &assets, stores);
            assets.save(DocumentExport::htmlPage(QStringLiteral("Notes"), body).toUtf8(), sync + u'/' + format.file);
            // HTML with assets goes into a folder below the chosen place, so the page is searched
            // for rather than expected at destination.
            const QString written = writtenUnder(folder, ".html");
            ASSERT_FALSE(written.isEmpty());
            EXPECT_TRUE(bytesOf(written).contains("grows."));
            EXPECT_EQ(bytesOf(written), bytesOf(writtenUnder(sync, ".html")));
        } else {
            assets.save(
                WordExport::docx(stores, original, QUrl::fromLocalFile(document), &assets), sync + u'/' + format.file);
            const QStringList parts = zipEntries(destination);
            EXPECT_TRUE(parts.join(' ').contains("word/media/"));
            EXPECT_EQ(parts, zipEntries(sync + u'/' + format.file));
            // The parts are compared one by one instead of the archives as a whole, since a ZIP
            // file also stores times for its entries.
            for (const QString& part : parts)
                EXPECT_EQ(zipPart(destination, part), zipPart(sync + u'/' + format.file, part)) << part.toStdString();
            EXPECT_TRUE(zipPart(destination, "word/document.xml").contains("grows."));
        }
        // Lets go of the stores while latched still exists; each round emplaces its own.
        exportStores.reset();
    }
}

TEST_F(ExportActionsTest, AQuickExportShowsNoBusyIndication)
{
    // With an hour to wait, any indication that shows did not keep to the delay.
    progressDelay = std::chrono::hours(1);
    DocumentWindow& window = openWith("# Notes\n");
    destination = path("Notes.txt");
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || window.findChild<QWidget*>("exportProgress"); });
    // A timer of 0 fires on every turn of the event loop, so even an indication that came and went
    // during the export would be noticed.
    watch.start(0);
    EXPECT_TRUE(exported([&] { actions->exportAsPlainText(); }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(bytesOf(destination), "Notes\n");
}

TEST_F(ExportActionsTest, PlainTextEndsWithOneLineFeed)
{
    openWith("\n\n# Title\n\nSome **bold** words.\n\n\n");
    destination = path("Notes.txt");
    EXPECT_TRUE(exported([&] { actions->exportAsPlainText(); }));
    const QByteArray written = bytesOf(destination);
    // Seven characters of context make sure that the line feed directly follows the last word, so
    // the blank lines at the end of the text were cut and not merely shortened.
    EXPECT_TRUE(written.endsWith("words.\n")) << written.toStdString();
    EXPECT_FALSE(written.endsWith("\n\n"));
    EXPECT_EQ(counted(UsageFeature::exportPlainText), 1);
}

TEST_F(ExportActionsTest, WriteErrorsAreShownAndLeaveNothingBehind)
{
    openWith("# Notes\n");
    destination = path("absent/Notes.html");
    // The folder does not exist and must not be created. The export still reports that it
    // finished, or the wait in exported would not end well.
    EXPECT_TRUE(exported([&] { actions->exportAsHTML(); }));
    destination = path("absent/Notes.txt");
    EXPECT_TRUE(exported([&] { actions->exportAsPlainText(); }));
    EXPECT_EQ(alerts.said.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(path("absent")));

    openWith("INT. HOUSE - DAY\n", true);
    destination = path("absent/Script.pdf");
    actions->exportScreenplayAsPDF();
    // Checked right after the call, with no wait: the screenplay's failure is already known when
    // it returns. The empty folder then rules out partial files from all three attempts.
    EXPECT_EQ(alerts.said.size(), 3u);
    EXPECT_EQ(membersOf(folder.path()), QStringList());
}

TEST_F(ExportActionsTest, MediaThatCouldNotBeCopiedAreNamed)
{
    const QString source = bundle("Trip.textbundle");
    // The link points to a file that does not exist, so copying it must fail. The text does not
    // mention link.png: everything in the bundle's assets is copied, not just what the text uses.
    ASSERT_TRUE(QFile::link(path("elsewhere"), source + "/assets/link.png"));
    openWith("# Trip\n", false, source);
    QDir().mkpath(path("out"));
    destination = path("out/Trip.md");
    EXPECT_TRUE(exported([&] { actions->exportAsMarkdown(); }));
    ASSERT_EQ(alerts.said.size(), 1u);
    EXPECT_EQ(alerts.said[0].message, "Some images were not copied");
    EXPECT_EQ(alerts.said[0].informative, "These could not be copied: link.png.");
}

TEST(SelectedMarkdownTest, NonEmptyRangesJoinedByLineFeedsInSelectionOrder)
{
    const QString text = "one two three";
    // The ranges are start and length: 8 and 5 give "three", the empty one is skipped without
    // leaving a blank line, and 0 and 3 give "one". They are joined in the order selected, not in
    // text order. If no range has text, the answer is nullopt rather than an empty string.
    EXPECT_EQ(ExportActions::selectedMarkdown(text, {{8, 5}, {0, 0}, {0, 3}}), "three\none");
    EXPECT_EQ(ExportActions::selectedMarkdown(text, {{4, 0}}), std::nullopt);
    EXPECT_EQ(ExportActions::selectedMarkdown(text, {}), std::nullopt);
}

TEST_F(ExportActionsTest, CopyPutsTheFormatsOtherProgramsRead)
{
    DocumentWindow& window = openWith("Some **bold** words.\n\nMore.");
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText("before");
    // Nothing is selected, so both copies must leave the clipboard and the counts alone.
    actions->copyAsHTML();
    actions->copyAsPlainText();
    EXPECT_EQ(clipboard.text(), "before");
    EXPECT_EQ(counted(UsageFeature::copyHTML), 0);

    // The first 20 characters are "Some **bold** words.", without the paragraph after it.
    select(window, {0, 20});
    EXPECT_TRUE(exported([&] {
        actions->copyAsHTML();
        // Rendered off the window's thread: a long selection takes seconds.
        EXPECT_EQ(clipboard.text(), "before");
    }));
    const QMimeData* data = clipboard.mimeData();
    ASSERT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains("<strong>bold</strong>")) << data->html().toStdString();
    // The rich text is offered under both of its usual type names with the same bytes. The plain
    // text beside it is the HTML source, so pasting into a text editor gives markup.
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf1"));
    EXPECT_EQ(data->data("application/rtf"), data->data("text/rtf"));
    EXPECT_EQ(data->text(), data->html());
    EXPECT_EQ(counted(UsageFeature::copyHTML), 1);

    // No wait here: the plain text is on the clipboard when the call returns. The list of formats
    // shows that it replaced the HTML and rich text instead of joining them.
    actions->copyAsPlainText();
    EXPECT_EQ(clipboard.mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard.text(), "Some bold words.\n");
    EXPECT_EQ(counted(UsageFeature::copyPlainText), 1);
}

TEST_F(ExportActionsTest, TheHandOffExplainsItselfUntilToldNotTo)
{
    DocumentWindow& window = openWith("Some words.");
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText("before");

    // Button 1 declines: nothing is copied, counted or opened.
    alerts.button = 1;
    actions->copyToGoogleDocs();
    EXPECT_EQ(clipboard.text(), "before");
    EXPECT_EQ(counted(UsageFeature::exportGoogleDocs), 0);
    EXPECT_TRUE(opened.isEmpty());

    alerts.button = 0;
    actions->copyToGoogleDocs();
    select(window, {0, 4});
    actions->copyToGoogleDocs();
    // From here on the answer also says not to explain again. The next call still explains and
    // stores that choice; the one after it goes straight ahead.
    alerts.suppress = true;
    actions->exportToGoogleDocs();
    actions->exportToGoogleDocs();

    // Five calls, four explanations: one declined, then the whole document, the selection, and the
    // one that was told to stop. Four calls went through, the last of them silently, so four are
    // counted and four pages opened.
    ASSERT_EQ(alerts.explained.size(), 4u);
    EXPECT_TRUE(alerts.explained[0].startsWith("Brellonwick will copy this document and open a new"));
    EXPECT_TRUE(alerts.explained[2].startsWith("Brellonwick will copy the selection and open"));
    EXPECT_TRUE(defaults().boolForKey(ExportActions::explainedKey));
    EXPECT_EQ(counted(UsageFeature::exportGoogleDocs), 4);
    EXPECT_EQ(opened, QList<QUrl>(4, ExportActions::newOnlineDocument));
    EXPECT_TRUE(ExportActions::newOnlineDocument.scheme() == "https");
    EXPECT_TRUE(clipboard.mimeData()->hasHtml());
}

} // namespace
} // namespace bw
