/*
 * Exercises Markdown and zip exports of a text together with the media of an optional source
 * bundle. Media that cannot go along are returned by name and the export still succeeds, whereas
 * an output that cannot be written throws FileError. The tests build bundles in a temporary
 * directory, export them, and compare trees, contents and returned lists. Archives are read back
 * with the external unzip program, which must therefore be installed.
 */
#include "export/ExportFiles.h"

#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/QtPrinting.h"

#include "ExportTestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {
namespace {

using test::contents;
using test::put;

struct Unzip {
    // Stays at -1 when unzip could not be started or did not finish, so that such a run cannot
    // pass for a success, which is 0.
    int exitCode = -1;
    QByteArray output;
};

// The outside reader of our archives.
Unzip unzip(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    // False both when the program fails to start and when it takes longer than 30 seconds.
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

QStringList entries(const QString& archive)
{
    // Prints one bare entry name per line. Sorting them afterwards makes the comparisons
    // independent of the order in which entries were written.
    const Unzip listed = unzip({QStringLiteral("-Z1"), archive});
    EXPECT_EQ(listed.exitCode, 0);
    QStringList names = QString::fromUtf8(listed.output).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

void expectSound(const QString& archive)
{
    // Unpacks the entries in memory and compares their checksums, which a mere listing would not
    // do.
    const Unzip tested = unzip({QStringLiteral("-t"), archive});
    EXPECT_EQ(tested.exitCode, 0) << tested.output.toStdString();
}

class ExportFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }

    QStringList tree(const QString& folder) const { return test::tree(path(folder)); }

    // Temporary files included.
    QStringList topLevel() const
    {
        // Hidden and System bring in dot files and special files, so a leftover under such a name
        // would be noticed.
        QStringList names = root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // A bundle whose assets hold two pictures, one in a subfolder.
    QString bundle(const QString& name)
    {
        const QString folder = path(name);
        // EXPECT rather than ASSERT, because the fatal form can only be used in functions that
        // return void.
        EXPECT_TRUE(QDir().mkpath(folder + "/assets/sub"));
        put(folder + "/text.markdown", "![](assets/a.png)");
        put(folder + "/assets/a.png", "picture a");
        put(folder + "/assets/sub/b.png", "picture b");
        return folder;
    }

    // The same with what a bundle from someone else may hold beside its media.
    QString hostileBundle(const QString& name)
    {
        const QString folder = bundle(name);
        // The targets of the links lie beside the bundle, not in it, so following a link would
        // carry foreign content into the export.
        put(path("private-key"), "secret");
        EXPECT_TRUE(QDir().mkdir(path("private")));
        EXPECT_TRUE(QFile::link(path("private-key"), folder + "/assets/notes"));
        EXPECT_TRUE(QFile::link(path("private"), folder + "/assets/folder-link"));
        EXPECT_TRUE(QFile::link(path("nowhere"), folder + "/assets/dangling"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(folder + "/assets/pipe").constData(), 0600), 0);
        // On this platform a backslash is an ordinary character, so this is a single regular file
        // directly inside assets.
        put(folder + "/assets/..\\..\\..\\evil.png", "out");
        return folder;
    }

    QTemporaryDir temporary;
    QDir root{temporary.path()};
    // Sorted by name, since the returned lists are compared element by element.
    const QStringList notCopied{"dangling", "folder-link", "notes", "pipe"};
    // Some readers take a backslash for a separator, which an archive entry's name must not hold.
    const QStringList notArchived{"..\\..\\..\\evil.png", "dangling", "folder-link", "notes", "pipe"};
};

TEST_F(ExportFilesTest, MarkdownWithoutMediaIsOneFile)
{
    ASSERT_TRUE(QDir().mkpath(path("empty.textbundle/assets")));
    ASSERT_TRUE(QDir().mkpath(path("bare.textbundle")));
    // No bundle, a bundle with an empty assets folder, and one without the folder. The text links
    // to assets/a.png each time, which shows that the media present decide whether a folder is
    // made, not the links.
    const std::optional<QString> sources[] = {std::nullopt, path("empty.textbundle"), path("bare.textbundle")};
    for (const auto& source : sources) {
        ASSERT_TRUE(QDir().mkdir(path("out")));
        EXPECT_EQ(ExportFiles::exportMarkdown("# Title\n![](assets/a.png)", source, path("out/Notes.md")), ExportFiles::NotCopied());
        EXPECT_EQ(tree("out"), QStringList{"Notes.md"});
        EXPECT_EQ(contents(path("out/Notes.md")), "# Title\n![](assets/a.png)");
        // Clears the way for the next pass, whose mkdir would fail on an existing folder.
        ASSERT_TRUE(QDir(path("out")).removeRecursively());
    }
}

TEST_F(ExportFilesTest, MarkdownFromABundleCarriesItsMediaIntoANewFolder)
{
    const QString source = bundle("Notes.textbundle");
    ASSERT_TRUE(QDir().mkdir(path("out")));
    EXPECT_EQ(ExportFiles::exportMarkdown("text", source, path("out/Notes.md")), ExportFiles::NotCopied());
    // The same destination again: the first folder is left as it is and a second one, numbered 2,
    // takes the new text. It is listed first below because a space sorts before a slash.
    EXPECT_EQ(ExportFiles::exportMarkdown("again", source, path("out/Notes.md")), ExportFiles::NotCopied());
    EXPECT_EQ(tree("out"),
        QStringList({"Notes (Markdown) 2/", "Notes (Markdown) 2/Notes.md", "Notes (Markdown) 2/assets/",
            "Notes (Markdown) 2/assets/a.png", "Notes (Markdown) 2/assets/sub/", "Notes (Markdown) 2/assets/sub/b.png",
            "Notes (Markdown)/", "Notes (Markdown)/Notes.md", "Notes (Markdown)/assets/",
            "Notes (Markdown)/assets/a.png", "Notes (Markdown)/assets/sub/", "Notes (Markdown)/assets/sub/b.png"}));
    EXPECT_EQ(contents(path("out/Notes (Markdown)/assets/sub/b.png")), "picture b");
    EXPECT_EQ(contents(path("out/Notes (Markdown) 2/Notes.md")), "again");
}

TEST_F(ExportFilesTest, MediaAlreadyBesideTheFileAreKeptAndOthersReported)
{
    const QString source = bundle("Notes.textbundle");
    ASSERT_TRUE(QDir().mkpath(path("out/assets/sub")));
    // Same bytes as in the bundle, so this file counts as present and is not reported. The next
    // one has the same name but other bytes, so it is kept and reported.
    put(path("out/assets/a.png"), "picture a");
    put(path("out/assets/sub/b.png"), "someone else's b");
    // A file where the bundle has a folder: the folder's media cannot be copied.
    ASSERT_TRUE(QDir().mkpath(source + "/assets/more"));
    put(source + "/assets/more/c.png", "picture c");
    put(path("out/assets/more"), "a file");
    // Unlike exportMarkdown, this writes straight to the given path and merges media into the
    // assets folder there. The first list names files that differ from those already present, the
    // second what could not be copied. The blocked folder is reported once as more, not file by
    // file.
    EXPECT_EQ(ExportFiles::writeMarkdown("text", source, path("out/Notes.md")),
        (ExportFiles::NotCopied{{"sub/b.png"}, {"more"}}));
    EXPECT_EQ(contents(path("out/assets/sub/b.png")), "someone else's b");
}

TEST_F(ExportFilesTest, OnlyRegularFilesAndFoldersOfABundleAreCarried)
{
    const QString source = hostileBundle("Received.textbundle");
    ASSERT_TRUE(QDir().mkdir(path("out")));

    // Nothing was there before, so the first list is empty. The links and the pipe are in the
    // second, including the link to a readable file: links in a bundle are not followed.
    EXPECT_EQ(ExportFiles::exportMarkdown("text", source, path("out/Notes.md")), (ExportFiles::NotCopied{{}, notCopied}));
    EXPECT_EQ(tree("out/Notes (Markdown)"),
        QStringList({"Notes.md", "assets/", "assets/..\\..\\..\\evil.png", "assets/a.png", "assets/sub/",
            "assets/sub/b.png"}));

    // The name with backslashes is fine in a folder but not in an archive, so it moves from the
    // copied files to the reported ones.
    EXPECT_EQ(ExportFiles::writeZip("text", source, "Received", path("out/Received.zip")), notArchived);
    expectSound(path("out/Received.zip"));
    EXPECT_EQ(entries(path("out/Received.zip")),
        QStringList({"Received/", "Received/Received.md", "Received/assets/", "Received/assets/a.png",
            "Received/assets/sub/", "Received/assets/sub/b.png"}));
}

// Qt lists no file whose name is not UTF-8 (media zipped in a legacy code page) and can name none
// to copy: such a file is reported, even when it is all the assets folder holds.
TEST_F(ExportFilesTest, MediaNamedInAnotherEncodingAreReportedAsNotCarried)
{
    const struct {
        const char* bundle;
        const char* folder;
        bool withOtherMedia;
        const char* reported;
    } cases[] = {{"Alone.textbundle", "/assets", false, "Caf"}, {"Mixed.textbundle", "/assets/sub", true, "sub/Caf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        const QString source = c.withOtherMedia ? bundle(c.bundle) : path(c.bundle);
        ASSERT_TRUE(QDir().mkpath(source + c.folder));
        put(source + "/text.markdown", "text");
        // Put together as bytes, because a lone E9 is not valid UTF-8 and a QString could not
        // carry it to the file system unchanged. The same reason calls for the plain open below
        // instead of QFile.
        const QByteArray legacy = QFile::encodeName(source) + c.folder + "/Caf\xE9.png";
        const int fd = ::open(legacy.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // Qt cannot remove what it does not list.
        const auto removeLegacy = qScopeGuard([&legacy] { ::unlink(legacy.constData()); });
        const QString out = path(QStringLiteral("out-%1").arg(c.bundle));
        ASSERT_TRUE(QDir().mkdir(out));

        const ExportFiles::NotCopied copied = ExportFiles::exportMarkdown("text", source, out + "/Notes.md");
        ASSERT_EQ(copied.failed.size(), 1);
        // Only the beginning is compared, which leaves open how the undecodable byte is shown. For
        // the second case the subfolder belongs to the reported name.
        EXPECT_TRUE(copied.failed.first().startsWith(c.reported)) << copied.failed.first().toStdString();
        const QStringList archived = ExportFiles::writeZip("text", source, "Notes", out + "/Notes.zip");
        EXPECT_EQ(archived, copied.failed);
        // The folder is entered even in the first case, where none of its content could be added.
        EXPECT_TRUE(entries(out + "/Notes.zip").contains("Notes/assets/"));
    }
}

TEST_F(ExportFilesTest, ArchivesHoldTheNamedFolderWithTextAndMedia)
{
    const QString source = bundle("Notes.textbundle");
    const QString name = QStringLiteral("Notizen über Ölfässer");
    const QString archive = path("export.zip");
    // The export has to replace this file as a whole; remains of it would make the soundness check
    // fail.
    put(archive, "an older archive");

    EXPECT_EQ(ExportFiles::writeZip("# Ölfass\n", source, name, archive), QStringList());
    expectSound(archive);
    EXPECT_EQ(entries(archive),
        QStringList({name + "/", name + "/" + name + ".md", name + "/assets/", name + "/assets/a.png",
            name + "/assets/sub/", name + "/assets/sub/b.png"}));
    // Compares the unpacked bytes, so the text must be stored as UTF-8.
    EXPECT_EQ(unzip({"-p", archive, name + "/" + name + ".md"}).output, QString("# Ölfass\n").toUtf8());
    EXPECT_EQ(unzip({"-p", archive, name + "/assets/sub/b.png"}).output, "picture b");
    const Unzip verbose = unzip({"-v", archive});
    // Counts the entries listed as deflated: the text and the two pictures. Folder entries have no
    // data to compress.
    EXPECT_EQ(verbose.output.count("Defl:"), 3) << verbose.output.toStdString();
    EXPECT_EQ(topLevel(), QStringList({"Notes.textbundle", "export.zip"}));

    // Written over the archive from above. Without a source there is no assets folder, and no
    // entry of the earlier archive may survive.
    EXPECT_EQ(ExportFiles::writeZip("plain", std::nullopt, "Untitled 3", archive), QStringList());
    expectSound(archive);
    EXPECT_EQ(entries(archive), QStringList({"Untitled 3/", "Untitled 3/Untitled 3.md"}));
}

TEST_F(ExportFilesTest, ArchiveNamesArePlainFileNames)
{
    // Names that are empty or mean a folder itself become Untitled. Elsewhere each slash,
    // backslash or control character turns into one hyphen: "tab\there\n" holds two, giving
    // tab-here-. Three dots are an ordinary name and stay.
    const struct {
        QString named;
        const char* name;
    } cases[] = {
        {"..", "Untitled"},
        {".", "Untitled"},
        {"", "Untitled"},
        {"a/b", "a-b"},
        {"../../x", "..-..-x"},
        {"back\\slash", "back-slash"},
        {"tab\there\n", "tab-here-"},
        {"...", "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFiles::archiveName(c.named), c.name) << c.named.toStdString();

    // writeZip applies the same rule to the name it is given, so the entries cannot climb out of
    // the folder they are unpacked into.
    EXPECT_EQ(ExportFiles::writeZip("text", std::nullopt, "..", path("dots.zip")), QStringList());
    expectSound(path("dots.zip"));
    EXPECT_EQ(entries(path("dots.zip")), QStringList({"Untitled/", "Untitled/Untitled.md"}));
}

// A full disk or a quota cuts a short write off only where Qt empties its buffer, and a long one
// part way, where Qt gives no reason: either way the export fails in plain words, and the file
// exported before stays as it was.
TEST_F(ExportFilesTest, AWriteCutShortByAFullDiskFailsInPlainWordsAndKeepsTheOldFile)
{
    // Both sizes exceed the limit of 64 bytes. The short text can wait in the buffer until it is
    // flushed, the long one already fails while being written, and both must end in the same
    // message.
    for (const qsizetype size : {qsizetype(100), qsizetype(100000)}) {
        SCOPED_TRACE(size);
        put(path("Notes.md"), "the old export");
        const test::LimitedRun run = test::runUnderFileSizeLimit(
            64, [&] { ExportFiles::exportMarkdown(QString(size, u'x'), std::nullopt, path("Notes.md")); });
        EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw);
        EXPECT_EQ(run.message, "“Notes.md” could not be written. There is no space left for it on the disk.");
        EXPECT_EQ(contents(path("Notes.md")), "the old export");
        // Neither a partial file nor a temporary one may remain beside the old export.
        EXPECT_EQ(topLevel(), QStringList{"Notes.md"});
    }
}

TEST_F(ExportFilesTest, AFailedArchiveLeavesTheOldOneAndNoTemporaryFile)
{
    const QString source = path("Large.textbundle");
    ASSERT_TRUE(QDir().mkpath(source + "/assets"));
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // Random bytes hardly compress, so the archive is sure to outgrow 16 KiB; uniform data could
    // shrink below it. The fixed seed makes each run the same, and the count is in 32-bit units:
    // 262144 bytes are 65536 of them.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    put(source + "/assets/noise.bin", noise);
    put(path("out.zip"), "the old archive");

    const test::LimitedRun run = test::runUnderFileSizeLimit(
        16 * 1024, [&] { ExportFiles::writeZip("text", source, "Large", path("out.zip")); });
    EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw);
    EXPECT_EQ(run.message, "“out.zip” could not be written. There is no space left for it on the disk.");
    EXPECT_EQ(contents(path("out.zip")), "the old archive");
    // The old archive is still whole, and the unfinished new one has been removed.
    EXPECT_EQ(topLevel(), QStringList({"Large.textbundle", "out.zip"}));

    // The parent folder does not exist and is not created on demand; both kinds of export report
    // this as an error.
    EXPECT_THROW(ExportFiles::writeZip("text", source, "Large", path("absent/out.zip")), FileError);
    EXPECT_THROW(ExportFiles::exportMarkdown("text", source, path("absent/Notes.md")), FileError);
}

} // namespace
} // namespace bw
