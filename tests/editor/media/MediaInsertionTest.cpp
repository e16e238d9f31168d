/*
 * Runs media insertion against a fake editor window and checks what ends up in the text, in the
 * pending assets, in the stores and on disk. An Insertion fixture gets a document URL, text and
 * selection, the test calls an insert method, then answers the alerts and the file panel that come
 * up. The URL decides the path. A bundle takes the asset and a link at once, a document without a
 * URL must first be saved as a bundle, and a plain file leads to a choice between a bundled
 * duplicate and a link. File reads go through a callback the fixture can hold back, so that tests
 * can edit the text before a read ends.
 */
#include "MediaFakes.h"

#include "commands/InsertionCommands.h"
#include "editor/media/BundleConversion.h"
#include "editor/media/MediaInsertion.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bw {
namespace {

using namespace test;

// A file read the test answers: at once, or when it lets a held read finish.
struct HeldRead {
    QString path;
    // Passed on to MediaFiles::read, so a test that finishes the read by hand keeps to the limit
    // the insertion asked for.
    qint64 limit = 0;
    // Ends the read. A test calls it with the real result of MediaFiles::read or with a failure it
    // makes up.
    std::function<void(MediaFiles::Read)> done;
};

// The order of the members matters: media is built from surface and stores and so comes after
// them, and it is destroyed before them. The directory is declared first and therefore removed
// last.
struct Insertion {
    explicit Insertion(MediaLimits limits = {})
        : media(surface, {stores.pictures, stores.media}, limits,
            [this](const QString& path, qint64 limit, std::function<void(MediaFiles::Read)> done) {
                // Looked up at each read, not at construction, so a test can set holdReads after
                // the fixture is built. Without it the read finishes inside the insert call.
                if (holdReads)
                    held.push_back({path, limit, std::move(done)});
                else
                    done(MediaFiles::read(path, limit));
            })
    {
        // A position and size of its own let the frame given to a newly opened bundle window be
        // told from a default one.
        surface.shownWindow->setGeometry(120, 90, 640, 480);
        surface.shownWindow->show();
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Null while no panel is up, which is how the tests see that none was opened.
    QFileDialog* panel() const { return surface.shownWindow->findChild<QFileDialog*>(); }
    // Chooses the file in the panel that is up, as the writer would.
    void choose(const QString& file) const
    {
        // The ASSERT macros return from this function alone, which is why it returns void. The
        // calling test goes on after such a failure.
        QFileDialog* open = panel();
        ASSERT_NE(open, nullptr);
        open->setDirectory(QFileInfo(file).absolutePath());
        // This is the object name of the name field in Qt's own widget dialog, so the lookup
        // depends on the panel not being a native one.
        auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(file).fileName());
        // QFileDialog::accept is protected while QDialog::accept is public. The call is virtual,
        // so the file dialog's own handling still runs.
        static_cast<QDialog*>(open)->accept();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    StylingStores stores;
    FakeMediaSurface surface;
    FakeAlerts alerts;
    OpeningController controller;
    bool holdReads = false;
    std::vector<HeldRead> held;
    MediaInsertion media;
};

TEST(MediaInsertion, PastedPictureIntoBundleTakesAFreeNameAndDrawsBeforeSaving)
{
    Insertion f;
    QDir().mkpath(f.path("Doc.textbundle/assets"));
    f.surface.url = f.url("Doc.textbundle");
    // Makes the name count as taken although no such file is in the assets folder, so the pasted
    // picture has to become image-2.png.
    f.surface.pending->noteExisting({QStringLiteral("image.png")});
    f.surface.content = QStringLiteral("Hello world");
    f.surface.selection = {6, 5};
    const QByteArray png = pngBytes();

    // No location and no source file make this a paste, which goes to the selection.
    EXPECT_TRUE(f.media.insertImage(png, QStringLiteral("png"), QStringLiteral("image"), std::nullopt, std::nullopt));

    EXPECT_EQ(f.surface.edits, 1);
    // The selection {6, 5} covers "world", which is replaced. The space after "Hello" stays, and
    // the link gets a blank line before it and a line end after it.
    EXPECT_EQ(f.surface.content, QStringLiteral("Hello \n\n![](assets/image-2.png)\n"));
    EXPECT_EQ(f.surface.pending->added().at(QStringLiteral("image-2.png")), png);
    // The store answers for the URL the asset will have once the bundle is saved, though the bytes
    // are still only pending.
    EXPECT_TRUE(f.stores.pictures.image(f.url("Doc.textbundle/assets/image-2.png")).has_value());
}

TEST(MediaInsertion, DroppedVideoPlaysFromItsFileAndDroppedPictureIsRegistered)
{
    Insertion f;
    f.surface.url = f.url("Doc.textbundle");
    f.surface.content = QStringLiteral("Intro\n\nEnd");
    writeFile(f.path("clip.mov"), "movie bytes");
    writeFile(f.path("shot.png"), pngBytes());

    // Location 6 is the empty line of "Intro\n\nEnd". The bytes are given along with the source
    // file, so no read is needed.
    f.media.insertImage("movie bytes", QStringLiteral("mov"), QStringLiteral("clip"), 6, f.url("clip.mov"));
    f.media.insertImage(pngBytes(), QStringLiteral("png"), QStringLiteral("shot"), 6, f.url("shot.png"));

    // The bundle does not hold the clip yet, so its future URL has to lead to the file it was
    // dropped from.
    EXPECT_EQ(f.stores.media.playableURL(f.url("Doc.textbundle/assets/clip.mov")), f.url("clip.mov"));
    EXPECT_TRUE(f.stores.pictures.image(f.url("Doc.textbundle/assets/shot.png")).has_value());
    // Pictures go to the picture store and must not turn up as something playable.
    EXPECT_FALSE(f.stores.media.playableURL(f.url("Doc.textbundle/assets/shot.png")).has_value());
    EXPECT_TRUE(f.surface.content.contains(QStringLiteral("![](assets/clip.mov)")));
    EXPECT_TRUE(f.surface.content.contains(QStringLiteral("![](assets/shot.png)")));
}

TEST(MediaInsertion, ADroppedFileIsReadOffTheWindowAndGoesInOnceRead)
{
    Insertion f;
    f.holdReads = true;
    f.surface.url = f.url("Doc.textbundle");
    f.surface.content = QStringLiteral("Intro\n\nEnd");
    writeFile(f.path("clip.mov"), "movie bytes");
    writeFile(f.path("gone.png"), pngBytes());

    // A drop hands over the file without its bytes: nothing changes until the read is done.
    EXPECT_TRUE(f.media.insertImage({}, QStringLiteral("mov"), QStringLiteral("clip"), 6, f.url("clip.mov")));
    // The second drop is waiting at the same time as the first, which shows that each read keeps
    // its own name, location and outcome.
    EXPECT_TRUE(f.media.insertImage({}, QStringLiteral("png"), QStringLiteral("gone"), 0, f.url("gone.png")));
    ASSERT_EQ(f.held.size(), 2u);
    EXPECT_EQ(f.held[0].path, f.path("clip.mov"));
    // The limit for one item travels with the read, so an oversized file can be turned down by the
    // reader itself.
    EXPECT_EQ(f.held[0].limit, MediaLimits{}.itemBytes);
    EXPECT_EQ(f.surface.edits, 0);
    EXPECT_TRUE(f.surface.pending->added().empty());

    // Finishing the read by hand is what triggers the edit, the pending asset and the playable
    // URL, all within this call.
    f.held[0].done(MediaFiles::read(f.held[0].path, f.held[0].limit));
    EXPECT_EQ(f.surface.edits, 1);
    EXPECT_TRUE(f.surface.content.contains(QStringLiteral("![](assets/clip.mov)")));
    EXPECT_EQ(f.surface.pending->added().at(QStringLiteral("clip.mov")), "movie bytes");
    EXPECT_EQ(f.stores.media.playableURL(f.url("Doc.textbundle/assets/clip.mov")), f.url("clip.mov"));

    // A read that fails says why, as a refusal before reading would.
    f.held[1].done({std::nullopt, QStringLiteral("“gone.png” could not be read: gone")});
    // The refusal is looked for after a turn of the event loop, as in the other tests that check
    // said alerts.
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts.said.size(), 1u);
    EXPECT_EQ(f.alerts.said[0].informative, QStringLiteral("“gone.png” could not be read: gone"));
    // Still the one edit of the first file: the failed read left the text alone.
    EXPECT_EQ(f.surface.edits, 1);
}

TEST(MediaInsertion, TheWorkerReaderReadsOffTheWindowsThreadAndAnswersOnIt)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("clip.mov");
    writeFile(file, "movie bytes");
    std::optional<MediaFiles::Read> read;
    bool onWindowThread = false;
    // The answer sets read last, since that is the value the wait below watches.
    MediaInsertion::workerReader()(file, 1024, [&](MediaFiles::Read answer) {
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        read = std::move(answer);
    });
    // The wait runs this thread's event loop, which the answer needs to get back here from the
    // worker. A plain sleep would block it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 30000));
    EXPECT_TRUE(onWindowThread);
    EXPECT_EQ(read->bytes, QByteArray("movie bytes"));
}

TEST(MediaInsertion, PasteReplacesTheSelectionDropInsertsAtItsPointAndTheMediaCommandAtTheSelectionStart)
{
    const QString text = QStringLiteral("Hello world");
    const TextRange selection{6, 5};
    // Builds the wanted text with the same command the insertion uses, so the cases test where the
    // link goes and not how its blank lines are laid out.
    const auto expected = [&](TextRange range) {
        const TextReplacement insertion
            = MarkdownCommands::pictureInsertion(QStringLiteral("assets/pic.png"), text, range);
        // QString::replace changes the string in place, hence the copy. The original text is
        // needed again for the next case.
        return QString(text).replace(insertion.range.location, insertion.range.length, insertion.replacement);
    };
    struct Case {
        const char* how;
        // Without a value the insertion is a paste and takes the whole selection. With one, the
        // selection is ignored.
        std::optional<qsizetype> at;
        TextRange expectedRange;
    };
    // A location past the end is brought back to the end of the text: 500 becomes 11, the length
    // of "Hello world".
    const Case cases[] = {
        {"paste", std::nullopt, selection},
        {"drop", 2, {2, 0}},
        {"drop beyond the end", 500, {text.size(), 0}},
    };
    for (const Case& c : cases) {
        Insertion f;
        f.surface.url = f.url("Doc.textbundle");
        f.surface.content = text;
        f.surface.selection = selection;
        f.media.insertImage(pngBytes(), QStringLiteral("png"), QStringLiteral("pic"), c.at, std::nullopt);
        EXPECT_EQ(f.surface.content, expected(c.expectedRange)) << c.how;
    }

    Insertion f;
    f.surface.url = f.url("Doc.textbundle");
    f.surface.content = text;
    f.surface.selection = selection;
    writeFile(f.path("pic.png"), pngBytes());
    // With no location to go by, the command uses the start of the selection.
    f.media.insertMedia();
    ASSERT_NE(f.panel(), nullptr);
    EXPECT_EQ(f.panel()->windowTitle(), QStringLiteral("Choose a picture, video, recording or PDF."));
    EXPECT_EQ(f.panel()->labelText(QFileDialog::Accept), QStringLiteral("Insert"));
    EXPECT_TRUE(f.panel()->nameFilters().join(' ').contains(QStringLiteral("*.png")));
    EXPECT_TRUE(f.panel()->nameFilters().join(' ').contains(QStringLiteral("*.pdf")));
    f.choose(f.path("pic.png"));
    // The range {6, 0} has no length, so "world" stays after the link, where a paste would have
    // replaced it.
    EXPECT_EQ(f.surface.content, expected({6, 0}));
}

// An edit the writer makes while a file is read, over the text as it then is.
struct WriterEdit {
    TextRange range;
    const char* replacement;
};

// The text after the edits, with the picture linked at the location.
QString editedWithPicture(QString text, const std::vector<WriterEdit>& edits, qsizetype at)
{
    // Edits are applied in order, so each range counts in the text left by the edits before it.
    for (const WriterEdit& edit : edits)
        text.replace(edit.range.location, edit.range.length, QString::fromUtf8(edit.replacement));
    // Worked out on the edited text, because the line breaks around the link depend on what then
    // stands beside it.
    const TextReplacement insertion
        = MarkdownCommands::pictureInsertion(QStringLiteral("assets/pic.png"), text, {at, 0});
    return text.replace(insertion.range.location, insertion.range.length, insertion.replacement);
}

TEST(MediaInsertion, TheLinkOfAFileReadWhileTheWriterEditsGoesWhereTheDropPointWasCarried)
{
    const QString text = QStringLiteral("Hello world");
    struct Case {
        const char* how;
        std::vector<WriterEdit> edits;
        // Where the drop at 6 should have moved to. Four characters typed at 0 carry it to 10, and
        // text typed at 8 or exactly at 6 leaves it at 6. Removing 4 to 8 takes it to 4, the start
        // of the gap, while putting "XYZ" there takes it to 7, the end of the new text. In the
        // last case it goes from 6 to 10, stays there when text is typed at 12, and drops to 8
        // when two characters before it go.
        qsizetype expectedAt;
    };
    // Each drops at 6, before "world".
    const Case cases[] = {
        {"typed before", {{{0, 0}, "Oh, "}}, 10},
        {"typed after", {{{8, 0}, "o"}}, 6},
        {"typed at the point", {{{6, 0}, "big "}}, 6},
        {"deleted across", {{{4, 4}, ""}}, 4},
        {"replaced across", {{{4, 4}, "XYZ"}}, 7},
        {"typed before and after, then deleted before", {{{0, 0}, "Oh, "}, {{12, 0}, "!!"}, {{0, 2}, ""}}, 8},
    };
    for (const Case& c : cases) {
        Insertion f;
        f.holdReads = true;
        f.surface.url = f.url("Doc.textbundle");
        f.surface.content = text;
        writeFile(f.path("pic.png"), pngBytes());
        f.media.insertImage({}, QStringLiteral("png"), QStringLiteral("pic"), 6, f.url("pic.png"));
        // The edits fall between the drop and the end of its read, the time in which the location
        // has to be carried along.
        for (const WriterEdit& edit : c.edits)
            f.surface.replace(edit.range, QString::fromUtf8(edit.replacement));
        ASSERT_EQ(f.held.size(), 1u) << c.how;
        f.held[0].done(MediaFiles::read(f.held[0].path, f.held[0].limit));
        EXPECT_EQ(f.surface.content, editedWithPicture(text, c.edits, c.expectedAt)) << c.how;
    }

    // The Media command's location, taken before its panel opens, follows the edits made while
    // the panel is up and while the chosen file is read.
    Insertion f;
    f.holdReads = true;
    f.surface.url = f.url("Doc.textbundle");
    f.surface.content = text;
    f.surface.selection = {6, 5};
    writeFile(f.path("pic.png"), pngBytes());
    // The start of the selection, 6, moves to 10 with the first edit. The second removes 4 to 12,
    // which spans it, so it ends at 4.
    const std::vector<WriterEdit> edits{{{0, 0}, "Oh, "}, {{4, 8}, ""}};
    f.media.insertMedia();
    f.surface.replace(edits[0].range, QString::fromUtf8(edits[0].replacement));
    f.choose(f.path("pic.png"));
    ASSERT_EQ(f.held.size(), 1u);
    // This edit comes after the file was chosen, so the location has to be followed through the
    // panel and the read without a break.
    f.surface.replace(edits[1].range, QString::fromUtf8(edits[1].replacement));
    f.held[0].done(MediaFiles::read(f.held[0].path, f.held[0].limit));
    EXPECT_EQ(f.surface.content, editedWithPicture(text, edits, 4));
}

TEST(MediaInsertion, UntitledDocumentSavedAsBundleOpensInTheSameFrameAndClosesTheUntitledOne)
{
    Insertion f;
    f.surface.content = QStringLiteral("Some words");
    // Puts the caret at the end of the ten characters, so the link is expected after them.
    f.surface.selection = {10, 0};
    // Tells the controller which window is the untitled one, so the test can see that very window
    // closed at the end.
    f.controller.untitledWindow = WindowToken{f.surface.shownWindow.get()};
    const QByteArray png = pngBytes();

    // True means the picture was taken on, not that it is in the text already: the question still
    // has to be answered.
    EXPECT_TRUE(f.media.insertImage(png, QStringLiteral("png"), QString(), std::nullopt, std::nullopt));
    ASSERT_EQ(f.alerts.asked.size(), 1u);
    EXPECT_EQ(f.alerts.asked[0].message, QStringLiteral("Save this document to add media to it."));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(f.alerts.asked[0].buttons, (QStringList{QStringLiteral("Save…"), QStringLiteral("Cancel")}));
    answer(f.alerts, 0);

    ASSERT_NE(f.panel(), nullptr);
    EXPECT_EQ(f.panel()->nameFilters(), QStringList{QStringLiteral("TextBundle (*.textbundle)")});
    EXPECT_EQ(QFileInfo(f.panel()->selectedFiles().value(0)).baseName(), QStringLiteral("Untitled"));
    f.choose(f.path("Mine.textbundle"));

    const QString written = QString::fromUtf8(readFile(f.path("Mine.textbundle/text.markdown")));
    EXPECT_EQ(written, QStringLiteral("Some words\n\n![](assets/image.png)\n"));
    // The asset is already on disk here. It was written with the copy and did not wait for a later
    // save.
    EXPECT_EQ(readFile(f.path("Mine.textbundle/assets/image.png")), png);
    // The link goes into the saved copy, so the untitled window's own text is never edited.
    EXPECT_EQ(f.surface.edits, 0);
    ASSERT_EQ(f.controller.opened, QList<QUrl>{f.url("Mine.textbundle")});
    EditorFixture& opened = *f.controller.openEditors.at(f.path("Mine.textbundle"));
    ASSERT_EQ(f.controller.framesSet.size(), 1u);
    EXPECT_EQ(f.controller.framesSet[0].first.window, opened.editor.get());
    // The new window takes the place of the old one, so its frame is the old window's position and
    // size.
    EXPECT_EQ(f.controller.framesSet[0].second, QRect(f.surface.shownWindow->pos(), f.surface.shownWindow->size()));
    // The caret stood at the end of the untitled text and is expected at the end of the written
    // text, behind the link.
    EXPECT_EQ(opened.view().selectedRange(), (TextRange{written.size(), 0}));
    EXPECT_EQ(f.controller.closed, std::vector<WindowToken>{f.controller.untitledWindow});
}

// Only a final .textbundle counts as the extension, in upper or lower case. Other dots belong to
// the name, so "Chapter v1.2" becomes "Chapter v1.2.textbundle" and does not lose its ".2".
TEST(MediaInsertion, TheSavePanelGivesEveryChosenNameTheBundleExtension)
{
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"Chapter v1.2", "Chapter v1.2.textbundle"},
        {"Notes.DOCX", "Notes.DOCX.textbundle"},
        {"plain", "plain.textbundle"},
        {"a.b.c", "a.b.c.textbundle"},
        {"Draft.TextBundle", "Draft.TextBundle"},
    };
    for (const auto& c : cases) {
        Insertion f;
        f.surface.content = QStringLiteral("Some words");
        f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), std::nullopt, std::nullopt);
        answer(f.alerts, 0);
        f.choose(f.path(QString::fromUtf8(c.typed)));

        const QString written = QString::fromUtf8(c.written);
        EXPECT_EQ(f.controller.opened, QList<QUrl>{f.url(written)}) << c.typed;
        EXPECT_EQ(readFile(f.path(written + QStringLiteral("/assets/image.png"))), pngBytes()) << c.typed;
        // The bundle must be the one entry, hidden ones included, so nothing is left under the
        // name as typed or under a temporary one.
        EXPECT_EQ(
            QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{written})
            << c.typed;
    }
}

TEST(MediaInsertion, TheSavePanelAsksToReplaceTheItemAtTheFinalName)
{
    Insertion f;
    // The writer will type the name without its extension. Nothing exists under the typed name, so
    // the clash shows only once the extension is added.
    writeFile(f.path("victim v1.2.textbundle"), "precious words");
    f.surface.content = QStringLiteral("New text.");
    f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), std::nullopt, std::nullopt);
    answer(f.alerts, 0);
    f.choose(f.path("victim v1.2"));
    // The first question was the one about saving, the second is the one about replacing.
    ASSERT_EQ(f.alerts.asked.size(), 2u);
    EXPECT_EQ(f.alerts.asked[1].message,
        QStringLiteral("“victim v1.2.textbundle” already exists. Do you want to replace it?"));
    // Nothing may be opened until the writer has agreed to the replacement.
    EXPECT_TRUE(f.controller.opened.isEmpty());

    answer(f.alerts, 0);
    EXPECT_EQ(f.controller.opened, QList<QUrl>{f.url("victim v1.2.textbundle")});
    // What was a plain file at this name is now a bundle folder.
    EXPECT_EQ(readFile(f.path("victim v1.2.textbundle/text.markdown")), "![](assets/image.png)\n\nNew text.");
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("victim v1.2.textbundle")});
}

TEST(MediaInsertion, ACopyThatCannotBeOpenedLeavesWhatStoodAtTheTarget)
{
    Insertion f;
    const MediaConversion conversion{
        f.surface.shownWindow.get(), std::nullopt, QStringLiteral("text"), QStringLiteral("image.png"), pngBytes(), 4};
    // One target is a plain file and the other a folder, since both kinds have to be put back when
    // the copy fails to open.
    writeFile(f.path("Mine.textbundle"), "precious words");
    writeFile(f.path("Old.textbundle/text.markdown"), "old text");
    const QStringList before{QStringLiteral("Mine.textbundle"), QStringLiteral("Old.textbundle")};
    // Makes the controller fail to open the copy, so the failure comes after the copy has been
    // written.
    f.controller.openError = FileError(FileError::Code::fileReadCorruptFile, QStringLiteral("unreadable"));

    BundleConversion::convert(conversion, f.path("Mine.textbundle"), true);
    BundleConversion::convert(conversion, f.path("Old.textbundle"), true);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts.said.size(), 2u);
    EXPECT_EQ(f.alerts.said[0].informative, QStringLiteral("The copy could not be opened, so nothing was changed."));
    EXPECT_EQ(readFile(f.path("Mine.textbundle")), "precious words");
    // The folder holds just its old text file again, with no assets folder left over from the
    // copy.
    EXPECT_EQ(QDir(f.path("Old.textbundle")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("text.markdown")});
    EXPECT_EQ(readFile(f.path("Old.textbundle/text.markdown")), "old text");
    // No set-aside original or unfinished copy remains next to the two targets.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(MediaInsertion, CancellingTheSaveQuestionChangesNothing)
{
    Insertion f;
    f.surface.content = QStringLiteral("Some words");
    f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), std::nullopt, std::nullopt);
    // The second button is Cancel, after which no panel may come up and no file may be written.
    answer(f.alerts, 1);

    EXPECT_EQ(f.panel(), nullptr);
    EXPECT_EQ(f.surface.content, QStringLiteral("Some words"));
    EXPECT_TRUE(f.controller.opened.isEmpty());
    EXPECT_TRUE(QDir(f.dir.path()).isEmpty());
}

TEST(MediaInsertion, PlainFileIsDuplicatedIntoTheNextFreeBundleBesideIt)
{
    Insertion f;
    writeFile(f.path("Notes.md"), "Notes text");
    // Takes the first name the duplicate would get, so it has to move on to "Notes 2.textbundle".
    QDir().mkpath(f.path("Notes.textbundle"));
    f.surface.url = f.url("Notes.md");
    f.surface.content = QStringLiteral("Notes text");

    f.media.insertImage(pngBytes(), QStringLiteral("png"), QStringLiteral("shot"), 0, std::nullopt);
    ASSERT_EQ(f.alerts.asked.size(), 1u);
    EXPECT_EQ(f.alerts.asked[0].message, QStringLiteral("This document can’t save media files inside it."));
    EXPECT_EQ(f.alerts.asked[0].buttons,
        (QStringList{QStringLiteral("Duplicate and bundle media files"), QStringLiteral("Keep it that way")}));
    answer(f.alerts, 0);

    EXPECT_EQ(f.controller.opened, QList<QUrl>{f.url("Notes 2.textbundle")});
    EXPECT_EQ(readFile(f.path("Notes 2.textbundle/text.markdown")), "![](assets/shot.png)\n\nNotes text");
    EXPECT_EQ(readFile(f.path("Notes.md")), "Notes text");
    // The link is in the duplicate alone. Both the open text and the file on disk stay as they
    // were.
    EXPECT_EQ(f.surface.content, QStringLiteral("Notes text"));
    // Unlike an untitled document, the plain file is still a document of its own, so its window is
    // not closed and its frame is not handed on.
    EXPECT_TRUE(f.controller.framesSet.empty());
    EXPECT_TRUE(f.controller.closed.empty());
}

TEST(MediaInsertion, KeepingAPlainFileLinksDroppedFilesAndWritesPastedDataBesideIt)
{
    Insertion f;
    // The folder has to exist because pasted data is written into it. The document itself need not
    // be on disk.
    QDir().mkpath(f.path("Documents"));
    writeFile(f.path("Pictures/x.png"), pngBytes());
    f.surface.url = f.url("Documents/Notes.md");

    // The picture has a source file, so the link points to it relative to the document's folder
    // and no copy is made.
    f.media.insertImage(pngBytes(), QStringLiteral("png"), QStringLiteral("x"), 0, f.url("Pictures/x.png"));
    answer(f.alerts, 1);
    EXPECT_EQ(f.surface.content, QStringLiteral("![](../Pictures/x.png)\n"));

    // The second round finds the first round's image.png in place. Beside a plain file the next
    // name has a space, "image 2.png", where a bundle's assets use a hyphen.
    for (const char* expected : {"image.png", "image 2.png"}) {
        f.surface.content.clear();
        f.media.insertImage(
            pngBytes(Qt::blue), QStringLiteral("png"), QStringLiteral("image"), std::nullopt, std::nullopt);
        answer(f.alerts, 1);
        EXPECT_EQ(readFile(f.path("Documents/") + QString::fromUtf8(expected)), pngBytes(Qt::blue));
        // The space in the second name has to be percent-encoded in the link.
        EXPECT_EQ(f.surface.content,
            QStringLiteral("![](%1)\n").arg(BundleConversion::encodedPath(QString::fromUtf8(expected))));
    }
}

TEST(MediaInsertion, FailedWriteOrOpenOfTheCopySaysWhyAndLeavesNoCopy)
{
    Insertion f;
    writeFile(f.path("blocker"), "a file where a folder should be");
    const MediaConversion conversion{
        f.surface.shownWindow.get(), std::nullopt, QStringLiteral("text"), QStringLiteral("image.png"), pngBytes(), 4};

    // A path below a regular file cannot be created, so writing the copy is bound to fail.
    BundleConversion::convert(conversion, f.path("blocker/Mine.textbundle"), true);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts.said.size(), 1u);
    EXPECT_EQ(f.alerts.said[0].message, QStringLiteral("The media was not added"));
    EXPECT_TRUE(f.alerts.said[0].informative.startsWith(
        QStringLiteral("The copy could not be written, so nothing was changed. ")));
    // The fixed sentence is 55 characters long with its trailing space, so a longer text shows
    // that a reason follows it.
    EXPECT_GT(f.alerts.said[0].informative.size(), 56);
    EXPECT_TRUE(f.controller.opened.isEmpty());

    // From here on the write succeeds and the opening fails, so there is a copy that has to be
    // removed.
    f.controller.openError = FileError(FileError::Code::fileReadCorruptFile, QStringLiteral("unreadable"));
    f.controller.untitledWindow = WindowToken{f.surface.shownWindow.get()};
    BundleConversion::convert(conversion, f.path("Mine.textbundle"), true);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts.said.size(), 2u);
    EXPECT_EQ(f.alerts.said[1].informative, QStringLiteral("The copy could not be opened, so nothing was changed."));
    EXPECT_FALSE(QFileInfo::exists(f.path("Mine.textbundle")));
    // The untitled window still holds the writer's text and must stay open when the copy did not
    // open.
    EXPECT_TRUE(f.controller.closed.empty());
}

TEST(MediaInsertion, FileAppearingAtTheChosenNameIsNeverOverwritten)
{
    Insertion f;
    f.surface.url = f.url("Notes.md");
    writeFile(f.path("image.png"), "already here");
    // A link left dangling: writing through it would create a file elsewhere.
    ASSERT_TRUE(QFile::link(f.path("elsewhere.png"), f.path("image 2.png")));

    // Calls the linking step directly, without the question a plain file normally brings up.
    f.media.linkMedia(pngBytes(), QStringLiteral("png"), QStringLiteral("image"), std::nullopt, {0, 0});

    EXPECT_EQ(readFile(f.path("image.png")), "already here");
    EXPECT_FALSE(QFileInfo::exists(f.path("elsewhere.png")));
    // The dangling link counts as a taken name too, though an exists check that follows links
    // would report it as free. That leaves "image 3.png".
    EXPECT_EQ(readFile(f.path("image 3.png")), pngBytes());
    EXPECT_EQ(f.surface.content, QStringLiteral("![](image%203.png)\n"));
}

TEST(MediaInsertion, OversizedUnreadableAndSpecialFilesAreRefusedWithTheReason)
{
    Insertion f(MediaLimits{16, 64, 4});
    f.surface.url = f.url("Doc.textbundle");
    f.surface.content = QStringLiteral("Text");
    // One byte over the limit of 16, the smallest size that is refused.
    writeFile(f.path("big.png"), QByteArray(17, 'x'));
    // Opening a pipe for reading can block until something writes to it, so it has to be refused
    // before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.path("pipe.png")).constData(), 0600), 0);
    QDir().mkpath(f.path("folder.png"));

    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"big.png", "“big.png” is larger than the 16 bytes a media file may have."},
        {"missing.png", "“missing.png” is not a regular file that can be read."},
        {"pipe.png", "“pipe.png” is not a regular file that can be read."},
        {"folder.png", "“folder.png” is not a regular file that can be read."},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one belongs to this file alone.
        f.alerts.said.clear();
        f.media.insertFile(f.path(QString::fromUtf8(c.file)), 0);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.alerts.said.size(), 1u) << c.file;
        EXPECT_EQ(f.alerts.said[0].message, QStringLiteral("The media was not added"));
        EXPECT_EQ(f.alerts.said[0].informative, QString::fromUtf8(c.reason));
    }

    f.alerts.said.clear();
    // Bytes handed over directly meet the same limit as a file. The call still returns true,
    // because the drop was dealt with by an alert.
    EXPECT_TRUE(
        f.media.insertImage(QByteArray(17, 'x'), QStringLiteral("png"), QStringLiteral("drop"), 0, std::nullopt));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.alerts.said.size(), 1u);
    EXPECT_TRUE(f.alerts.said[0].informative.contains(QStringLiteral("16 bytes")));

    EXPECT_EQ(f.surface.content, QStringLiteral("Text"));
    EXPECT_EQ(f.surface.edits, 0);
    EXPECT_TRUE(f.surface.pending->added().empty());
}

TEST(MediaInsertion, WithoutViewAssetsOrWindowNothingIsInserted)
{
    Insertion f;
    f.surface.viewPresent = false;
    // Without a view the call returns false, meaning it was not handled. The two cases below
    // return true and beep instead.
    EXPECT_FALSE(f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), 0, std::nullopt));

    f.surface.viewPresent = true;
    f.surface.pending.reset();
    EXPECT_TRUE(f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), 0, std::nullopt));
    EXPECT_EQ(f.surface.beeps, 1);

    f.surface.pending = std::make_shared<BundleAssets>();
    f.surface.inWindow = false;
    EXPECT_TRUE(f.media.insertImage(pngBytes(), QStringLiteral("png"), QString(), 0, std::nullopt));
    EXPECT_EQ(f.surface.beeps, 2);
    // The document has no URL, so the save question would have come up had the checks for assets
    // and window not stopped the insertion first.
    EXPECT_TRUE(f.alerts.asked.empty());
    EXPECT_EQ(f.surface.edits, 0);
}

} // namespace
} // namespace bw
