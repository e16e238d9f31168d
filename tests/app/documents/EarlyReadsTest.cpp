/*
 * Checks that a document opened from a reading made ahead of time matches what the file holds and
 * reports the same errors as a plain open. Most tests build EarlyReads from paths and a size cap,
 * lend it to a started controller through takeReadingsFrom, and only then open the file. The last
 * two leave the controller out: one takes a reading directly, the other watches a separate
 * process.
 */
#include "app/documents/EarlyReads.h"

#include "AppTestSupport.h"
#include "app/documents/AppDocument.h"
#include "app/documents/AppDocumentController.h"

using namespace bw;
using bw::test::ControllerHarness;
using bw::test::writeBytes;

namespace {

// Follows symbolic links to give the path that take() is asked for. Qt returns an empty string
// when the file does not exist, so write the file first.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST(EarlyReads, TheControllerOpensALaunchFileFromItsReadingOnce)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Notes.md"), "# Notes\n\nThe *first* words.\n");
    // The reading is requested through the link and the open through its target, so they meet only
    // if both resolve to one canonical path.
    QFile::link(harness.docs("Notes.md"), harness.docs("Link.md"));
    EarlyReads reads({harness.docs("Link.md")}, harness.settings.sizeCap);
    controller.takeReadingsFrom(&reads);

    AppDocument* document = harness.open(harness.docs("Notes.md"));

    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->text(), "# Notes\n\nThe *first* words.\n");
    EXPECT_EQ(document->document().text(), document->text());
    EXPECT_FALSE(document->isEdited());
    // The open used the reading up. Had the controller read the disk itself, the reading would
    // still be here.
    EXPECT_EQ(reads.take(canonical(harness.docs("Notes.md"))), std::nullopt);
}

TEST(EarlyReads, AFileChangedSinceItsReadingIsReadAgain)
{
    ControllerHarness harness;
    AppDocumentController& controller = harness.start();
    writeBytes(harness.docs("Notes.md"), "Before\n");
    EarlyReads reads({harness.docs("Notes.md")}, harness.settings.sizeCap);
    controller.takeReadingsFrom(&reads);

    // Another program writes the file while the application starts, after the reading.
    reads.finish();
    // The reading already holds "Before". The new text is 17 bytes against 7, so the size differs
    // even where file times are coarse.
    QFile::remove(harness.docs("Notes.md"));
    writeBytes(harness.docs("Notes.md"), "After the change\n");
    AppDocument* document = harness.open(harness.docs("Notes.md"));

    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->text(), "After the change\n");
}

TEST(EarlyReads, AFailedReadingIsTheSameErrorAsAnOpen)
{
    ControllerHarness harness;
    harness.settings.sizeCap = 1000;
    AppDocumentController& controller = harness.start();
    // A lone 0xE9 before a space is not valid UTF-8; the next file is one byte over the cap of
    // 1000, and Missing.md is never written.
    writeBytes(harness.docs("Latin.md"), "Caf\xe9 cr\xe8me\n");
    writeBytes(harness.docs("Big.md"), QByteArray(1001, 'a'));
    const QStringList names{"Latin.md", "Big.md", "Missing.md"};
    QStringList paths;
    for (const QString& name : names)
        paths << harness.docs(name);
    EarlyReads reads(paths, harness.settings.sizeCap);
    controller.takeReadingsFrom(&reads);

    for (const QString& name : names) {
        // Emptied each round, so the single alert counted below belongs to this name.
        harness.alerts.said.clear();
        controller.openDocuments({QUrl::fromLocalFile(harness.docs(name))});
        ASSERT_EQ(harness.alerts.said.size(), 1u) << name.toStdString();
        EXPECT_EQ(harness.alerts.said[0].message, QStringLiteral("The document “%1” could not be opened.").arg(name));
        EXPECT_FALSE(harness.alerts.said[0].informative.isEmpty()) << name.toStdString();
    }
    EXPECT_TRUE(controller.documents().isEmpty());
}

TEST(EarlyReads, WorkMeanwhileNeverHoldsBackAReadingThatHasEnded)
{
    ControllerHarness harness;
    writeBytes(harness.docs("Ready.md"), "Ready\n");
    EarlyReads reads({harness.docs("Ready.md")}, harness.settings.sizeCap);
    reads.finish();
    bool ran = false;
    // The work is queued after finish(), so take() has nothing to wait for and ran must stay
    // false.
    reads.doMeanwhile({[&ran] { ran = true; }});

    const std::optional<DocumentReading::Opened> opened = reads.take(canonical(harness.docs("Ready.md")));

    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->file.document.text(), "Ready\n");
    EXPECT_FALSE(ran);
}

// A reading still under way when the application is made (a start starved of the processor) must
// not hold Qt's main thread: the display's events would wake no one, and keys would wait for the
// window's next timer.
TEST(EarlyReads, TheApplicationsThreadStaysQtsMainThreadWhileAReadingIsUnderWay)
{
    ControllerHarness harness;
    writeBytes(harness.docs("Held.md"), "# Held\n\nWords.\n");
    QProcess probe;
    probe.start(QStringLiteral(BW_EARLY_READS_PROBE), {harness.docs("Held.md")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "own");
}
