/*
 * Checks reading and saving of Markdown files and of TextBundle folders against real files in a
 * temporary directory. A test usually writes its input byte by byte, reads it into a MarkdownFile,
 * may replace the document or add assets, saves, and compares what is on disk. The MarkdownFile
 * carries over from the read what the text alone does not hold, such as the text member's name,
 * the byte order mark and the other members of a bundle, so tests replace its document and not the
 * whole object. Several tests make a save fail and check that the old content survives.
 */
#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"
#include "document/files/TextBundleWriter.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace bw;

namespace {

// Creates the missing parent folders, so writing a member is enough to make its bundle, and
// replaces a file that is already there. A failed ASSERT_TRUE leaves only this helper; the calling
// test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden items are listed as well, so a leftover with a leading dot would show. The order puts
// capitals before small letters, which is why "TEXT.MD" comes before "info.json" in the expected
// lists.
QStringList entries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Every item below the folder by relative path: a file's bytes, a link's target or a folder mark.
std::map<QString, QByteArray> tree(const QString& root)
{
    std::map<QString, QByteArray> items;
    // QDir::System adds links whose target is missing, which Qt otherwise leaves out. The iterator
    // goes into subfolders but does not follow linked ones.
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(root).relativeFilePath(info.filePath());
        // The link test has to come first: isDir() and opening the file both follow a link, so a
        // link would be recorded as the thing it points to. symLinkTarget() gives an absolute path
        // even for a relative link.
        if (info.isSymLink())
            items[name] = "link to " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            items[name] = "folder";
        else
            items[name] = readAll(info.filePath());
    }
    return items;
}

// The items added, removed or changed between two trees, for a readable failure message.
std::string changes(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after)
{
    // An empty result means the two trees are equal. The first loop finds what was removed or
    // changed, the second what was added.
    QStringList names;
    for (const auto& [name, bytes] : before)
        if (const auto found = after.find(name); found == after.end() || found->second != bytes)
            names << name;
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            names << name;
    return names.join(QStringLiteral(", ")).toStdString();
}

// Looks up without inserting, and gives the same marker as readAll for an item that is not there.
QByteArray item(const std::map<QString, QByteArray>& tree, const QString& name)
{
    const auto found = tree.find(name);
    return found == tree.end() ? QByteArray("<missing>") : found->second;
}

// Returns the code of the FileError a read throws. If the read succeeds, the failure is recorded
// here and the returned code is only a filler to end the function.
FileError::Code readError(const QString& path)
{
    try {
        MarkdownFile::read(path);
    } catch (const FileError& error) {
        return error.code();
    }
    ADD_FAILURE() << "read succeeded: " << path.toStdString();
    return FileError::Code::fileReadUnknown;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty directory of its
// own, which QTemporaryDir removes at the end.
class MarkdownFileTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MarkdownFileTest, TextMemberKeepsItsNameThroughASave)
{
    // The text member is recognised in any letter case. The save must write to the same name, or
    // the bundle would end up with two texts.
    writeFile(path(QStringLiteral("A.textbundle/TEXT.MD")), "# Hi\n");
    const MarkdownFile file = MarkdownFile::read(path(QStringLiteral("A.textbundle")));
    EXPECT_EQ(file.textFileName, QStringLiteral("TEXT.MD"));
    EXPECT_EQ(file.document.text(), QStringLiteral("# Hi\n"));
    file.save(path(QStringLiteral("A.textbundle")), MarkdownFileType::textBundle());
    // The bundle had no info.json, and the save adds one.
    EXPECT_EQ(entries(path(QStringLiteral("A.textbundle"))),
        (QStringList{QStringLiteral("TEXT.MD"), QStringLiteral("info.json")}));
}

TEST_F(MarkdownFileTest, UnreadableDocumentsAreCorruptFiles)
{
    // Here the text member has the right name but is a folder. The other cases are bytes that are
    // not UTF-8, in a bundle and in a plain file, a bundle with no text, and a linked text.
    QDir().mkpath(path(QStringLiteral("Folder.textbundle/text.markdown")));
    writeFile(path(QStringLiteral("Latin.textbundle/text.md")), "caf\xe9");
    writeFile(path(QStringLiteral("latin.md")), "na\xefve");
    QDir().mkpath(path(QStringLiteral("Empty.textbundle")));
    // A text member that is a link is never followed out of the bundle.
    writeFile(path(QStringLiteral("secret.md")), "secret");
    // The link leads to a readable file with valid text, so following it would make the read
    // succeed and the check fail.
    QDir().mkpath(path(QStringLiteral("Linked.textbundle")));
    QFile::link(QStringLiteral("../secret.md"), path(QStringLiteral("Linked.textbundle/text.md")));
    for (const char* name :
        {"Folder.textbundle", "Latin.textbundle", "latin.md", "Empty.textbundle", "Linked.textbundle"})
        EXPECT_EQ(readError(path(QString::fromLatin1(name))), FileError::Code::fileReadCorruptFile) << name;
}

TEST_F(MarkdownFileTest, TheFirstTextMemberByNameIsTakenEveryTime)
{
    // The file that sorts last is written first, so taking the members in the order they were
    // created would give the wrong one.
    writeFile(path(QStringLiteral("Two.textbundle/text.txt")), "second");
    writeFile(path(QStringLiteral("Two.textbundle/text.md")), "first");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MarkdownFile::read(path(QStringLiteral("Two.textbundle"))).textFileName, QStringLiteral("text.md"));
}

TEST_F(MarkdownFileTest, ScreenplaysAreFountainFilesOnly)
{
    // The same bytes go into all three files, so only the name or the given type can make the
    // difference.
    const QByteArray fountain = "INT. HOUSE - DAY\n\nShe waits.\n";
    writeFile(path(QStringLiteral("Pilot.FOUNTAIN")), fountain);
    writeFile(path(QStringLiteral("Pilot.txt")), fountain);
    writeFile(path(QStringLiteral("Pilot.textbundle/text.fountain")), fountain);
    // The extension counts in any letter case, even though the caller says plain text.
    EXPECT_TRUE(MarkdownFile::read(path(QStringLiteral("Pilot.FOUNTAIN")), ContentType::plainText)
                    .document.screenplay()
                    .has_value());
    EXPECT_FALSE(MarkdownFile::read(path(QStringLiteral("Pilot.txt"))).document.screenplay().has_value());
    // The given type alone is enough too, when the name says nothing of a screenplay.
    EXPECT_TRUE(MarkdownFile::read(path(QStringLiteral("Pilot.txt")), MarkdownFileType::fountain())
                    .document.screenplay()
                    .has_value());
    // A text.fountain member does not make a bundle a screenplay.
    EXPECT_FALSE(MarkdownFile::read(path(QStringLiteral("Pilot.textbundle"))).document.screenplay().has_value());
}

TEST_F(MarkdownFileTest, PlainDocumentSavedAsBundle)
{
    writeFile(path(QStringLiteral("note.md")), "text");
    MarkdownFile file = MarkdownFile::read(path(QStringLiteral("note.md")));
    // The text was read from a plain file, so there is no member name to keep and the default
    // text.markdown is used. Neither an assets nor a QuickLook folder appears while there is
    // nothing to put in it.
    file.save(path(QStringLiteral("plain.textbundle")), MarkdownFileType::textBundle());
    EXPECT_EQ(entries(path(QStringLiteral("plain.textbundle"))),
        (QStringList{QStringLiteral("info.json"), QStringLiteral("text.markdown")}));
    EXPECT_EQ(readAll(path(QStringLiteral("plain.textbundle/info.json"))), TextBundleWriter::info());

    // The bytes need not be a real picture, as they are written without being looked into. The
    // page image set on the next line ends up as QuickLook/Thumbnail.jpg.
    file.assets->add("png", QStringLiteral("image"), QStringLiteral("png"));
    file.assets->setPage(QByteArray("jpeg"));
    file.save(path(QStringLiteral("media.textbundle")), MarkdownFileType::textBundle());
    EXPECT_EQ(entries(path(QStringLiteral("media.textbundle"))),
        (QStringList{QStringLiteral("QuickLook"), QStringLiteral("assets"), QStringLiteral("info.json"),
            QStringLiteral("text.markdown")}));
    EXPECT_EQ(readAll(path(QStringLiteral("media.textbundle/assets/image.png"))), QByteArray("png"));
    EXPECT_EQ(readAll(path(QStringLiteral("media.textbundle/QuickLook/Thumbnail.jpg"))), QByteArray("jpeg"));
}

TEST_F(MarkdownFileTest, UnknownMembersSurviveASave)
{
    const QString bundle = path(QStringLiteral("Keep.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "old");
    // An info.json that is already there is kept byte for byte, so the application that made the
    // bundle stays named as its creator.
    writeFile(bundle + QStringLiteral("/info.json"), "{\"creatorIdentifier\":\"someone.else\"}");
    writeFile(bundle + QStringLiteral("/extra.txt"), "extra");
    writeFile(bundle + QStringLiteral("/Notes/idea.txt"), "idea");
    MarkdownFile file = MarkdownFile::read(bundle);
    // Only the document is replaced. The object still knows the bundle it was read from, which is
    // how the save can keep members it does not understand.
    file.document = MarkdownDocument(QStringLiteral("new"), false);
    file.save(bundle, MarkdownFileType::textBundle());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("new"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/info.json")), QByteArray("{\"creatorIdentifier\":\"someone.else\"}"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/extra.txt")), QByteArray("extra"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/Notes/idea.txt")), QByteArray("idea"));
}

TEST_F(MarkdownFileTest, APictureIsWrittenOnceAcrossSaves)
{
    const QString bundle = path(QStringLiteral("Pic.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "x");
    MarkdownFile file = MarkdownFile::read(bundle);
    const QString link = file.assets->add("first", QStringLiteral("photo"), QStringLiteral("jpg"));
    EXPECT_EQ(link, QStringLiteral("assets/photo.jpg"));
    file.save(bundle, MarkdownFileType::textBundle());
    // Someone changes the saved picture on disk; the next save must not put the old bytes back.
    writeFile(bundle + QStringLiteral("/assets/photo.jpg"), "edited");
    // The picture was written by the first save, so now the file on disk is the one that counts
    // and the bytes given to add() are no longer used.
    file.save(bundle, MarkdownFileType::textBundle());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/photo.jpg")), QByteArray("edited"));
}

TEST_F(MarkdownFileTest, QuickLookFolderKeepsOtherMembers)
{
    const QString bundle = path(QStringLiteral("QL.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "x");
    // An older thumbnail under another spelling and extension than the one a save writes.
    writeFile(bundle + QStringLiteral("/QuickLook/thumbnail.png"), "png");
    writeFile(bundle + QStringLiteral("/QuickLook/Preview.pdf"), "pdf");
    MarkdownFile file = MarkdownFile::read(bundle);
    // With no new page set, the old thumbnail is left as it is.
    file.save(bundle, MarkdownFileType::textBundle());
    EXPECT_EQ(entries(bundle + QStringLiteral("/QuickLook")),
        (QStringList{QStringLiteral("Preview.pdf"), QStringLiteral("thumbnail.png")}));
    file.assets->setPage(QByteArray("jpeg"));
    file.save(bundle, MarkdownFileType::textBundle());
    // The new thumbnail takes the place of the old one despite the different name, so the bundle
    // never shows two. Preview.pdf is not a thumbnail and stays.
    EXPECT_EQ(entries(bundle + QStringLiteral("/QuickLook")),
        (QStringList{QStringLiteral("Preview.pdf"), QStringLiteral("Thumbnail.jpg")}));
}

TEST_F(MarkdownFileTest, EmptyDocumentsSaveAsZeroBytes)
{
    // Neither a byte order mark, a line break nor any placeholder may be written for an empty
    // text.
    const MarkdownFile file(MarkdownDocument(QString(), false));
    file.save(path(QStringLiteral("empty.md")), MarkdownFileType::writable());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("empty.md"))).size(), 0);
    file.save(path(QStringLiteral("empty.textbundle")), MarkdownFileType::textBundle());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("empty.textbundle/text.markdown"))).size(), 0);
}

TEST_F(MarkdownFileTest, ByteOrderMarkAndLineEndingsRoundTrip)
{
    // The line ends are mixed on purpose: CR LF, a lone CR and, at the end, the Unicode line
    // separator U+2028. A save that settled on one kind would change the bytes.
    const QByteArray bytes = "\xEF\xBB\xBFline\r\nnext\rlast\xE2\x80\xA8";
    writeFile(path(QStringLiteral("bom.md")), bytes);
    MarkdownFile::read(path(QStringLiteral("bom.md")))
        .save(path(QStringLiteral("bom.md")), MarkdownFileType::writable());
    EXPECT_EQ(readAll(path(QStringLiteral("bom.md"))), bytes);
    // A second mark is text, and stays where it was.
    const QByteArray twice = "\xEF\xBB\xBF\xEF\xBB\xBFline";
    // Taking off every mark at the start, and not just the first, would lose three bytes here.
    writeFile(path(QStringLiteral("twice.md")), twice);
    MarkdownFile::read(path(QStringLiteral("twice.md")))
        .save(path(QStringLiteral("twice.md")), MarkdownFileType::writable());
    EXPECT_EQ(readAll(path(QStringLiteral("twice.md"))), twice);
}

// A writer who types at once types at the start of the text: after the mark, which is no part of
// it, in a plain file and in a bundle.
TEST_F(MarkdownFileTest, APhraseTypedAtTheStartGoesAfterTheByteOrderMark)
{
    const QByteArray bytes = "\xEF\xBB\xBF# Notes\n";
    writeFile(path(QStringLiteral("bom.md")), bytes);
    writeFile(path(QStringLiteral("Bom.textbundle/text.md")), bytes);
    for (const char* name : {"bom.md", "Bom.textbundle"}) {
        MarkdownFile file = MarkdownFile::read(path(QString::fromLatin1(name)));
        EXPECT_EQ(file.document.text(), QStringLiteral("# Notes\n")) << name;
        // The new document is built from the text alone, which has no mark. The mark can only come
        // back at the save because the MarkdownFile keeps it apart from the document.
        file.document = MarkdownDocument(QStringLiteral("Hello ") + file.document.text());
        // The type follows from the name, so one loop covers the plain file and the bundle.
        file.save(path(QString::fromLatin1(name)), MarkdownFile::contentTypeForPath(path(QString::fromLatin1(name))));
    }
    EXPECT_EQ(readAll(path(QStringLiteral("bom.md"))), "\xEF\xBB\xBFHello # Notes\n");
    EXPECT_EQ(readAll(path(QStringLiteral("Bom.textbundle/text.md"))), "\xEF\xBB\xBFHello # Notes\n");
}

// A long text is typed into where it was read: it comes with room before and after it, and reads
// and saves as the short one does.
TEST_F(MarkdownFileTest, ALongTextComesWithRoomToTypeIntoAtBothEnds)
{
    // Each of the 2000 lines has 28 bytes but only 25 QString units, as the accented letter takes
    // two bytes for one unit and the emoji four bytes for two. A size reckoned from the bytes is
    // therefore not the length of the text.
    QByteArray bytes = "\xEF\xBB\xBF";
    for (int i = 0; i < 2000; ++i)
        bytes += "Caf\xC3\xA9 line \xF0\x9F\x98\x80 with words\r\n";
    writeFile(path(QStringLiteral("long.md")), bytes);
    const MarkdownFile file = MarkdownFile::read(path(QStringLiteral("long.md")));
    // QString copies share their buffer until one is changed, so the free space measured here is
    // that of the document's own text. Changing this copy before the checks would measure a new
    // buffer.
    QString text = file.document.text();
    EXPECT_EQ(text, QString::fromUtf8(bytes.mid(3)));
    EXPECT_GT(text.data_ptr().freeSpaceAtBegin(), 0);
    EXPECT_GT(text.capacity(), text.size());
    file.save(path(QStringLiteral("long.md")), MarkdownFileType::writable());
    EXPECT_EQ(readAll(path(QStringLiteral("long.md"))), bytes);

    // The bad byte comes after 4002 good ones, so a long text has to be checked to its end and not
    // just at its start.
    writeFile(path(QStringLiteral("long-latin.md")), QByteArray(4000, 'a') + "na\xefve");
    EXPECT_EQ(readError(path(QStringLiteral("long-latin.md"))), FileError::Code::fileReadCorruptFile);
}

TEST_F(MarkdownFileTest, AFailedSaveLeavesTheOldBundle)
{
    const QString bundle = path(QStringLiteral("Safe.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "precious");
    writeFile(bundle + QStringLiteral("/assets/movie.mov"), "movie");
    MarkdownFile file = MarkdownFile::read(bundle);
    file.document = MarkdownDocument(QStringLiteral("changed"), false);
    // The bundle read at open time is gone from under the document: its members cannot be copied.
    const QString moved = path(QStringLiteral("elsewhere"));
    // The folder at the old path is now a new one that holds only the text. The movie is deleted
    // from the moved folder as well, so no path leads to it any more and a complete bundle cannot
    // be written.
    QDir().rename(bundle, moved);
    writeFile(bundle + QStringLiteral("/text.markdown"), "precious");
    QFile::remove(moved + QStringLiteral("/assets/movie.mov"));
    MarkdownFile::WriteConfiguration configuration{MarkdownFileType::textBundle(), std::nullopt};
    // Writes through the file wrapper directly. The error has to come before the bundle at the
    // target is touched, which the check after it confirms by finding "precious" and not
    // "changed".
    EXPECT_THROW(file.fileWrapper(configuration).write(bundle), FileError);
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("precious"));
}

// Bundles laid out as the public TextBundle format describes them, written by other applications.
TEST_F(MarkdownFileTest, BundlesOfOtherApplicationsRoundTrip)
{
    const QString fixtures = test::fixturePath(QStringLiteral("textbundle"));
    // Each entry of the fixture folder is one bundle, so a new fixture is tested without a change
    // here. It must hold UTF-8 text that compares equal to its bytes, without a byte order mark.
    for (const QString& name : entries(fixtures)) {
        const QString source = fixtures + QLatin1Char('/') + name;
        const MarkdownFile file = MarkdownFile::read(source);
        EXPECT_EQ(file.document.text().toUtf8(), readAll(source + QLatin1Char('/') + file.textFileName))
            << name.toStdString();
        // Saved into the temporary directory, so the fixtures themselves are never written to.
        const QString copy = path(name);
        file.save(copy, MarkdownFileType::textBundle());
        EXPECT_EQ(entries(copy), entries(source)) << name.toStdString();
        // The entry lists above compare only the names at the top level; this compares the bytes,
        // also of two files inside assets.
        for (const QString& member : {QStringLiteral("info.json"), file.textFileName,
                 QStringLiteral("assets/harbour.png"), QStringLiteral("assets/route.txt")})
            EXPECT_EQ(readAll(copy + QLatin1Char('/') + member), readAll(source + QLatin1Char('/') + member))
                << name.toStdString() << " " << member.toStdString();
    }
}

// A full disk or a quota cuts a write short; the save must fail before anything is replaced.
TEST_F(MarkdownFileTest, SavesPastTheFileSizeLimitFailAndKeepTheOriginal)
{
    // The 5000-byte text and the 5000-byte clip are over this limit, while "old text", "small" and
    // "short" are far below it.
    constexpr off_t kLimit = 2048;
    const QString large(5000, u'x');
    writeFile(path(QStringLiteral("Doc.md")), "old text");
    writeFile(path(QStringLiteral("Doc.textbundle/text.markdown")), "old text");
    writeFile(path(QStringLiteral("Doc.textbundle/info.json")), "{}");
    writeFile(path(QStringLiteral("Media.textbundle/text.markdown")), "small");
    writeFile(path(QStringLiteral("Media.textbundle/assets/clip.mov")), QByteArray(5000, 'm'));

    // Made from scratch and not read from Doc.md, so this case replaces a file the object never
    // saw.
    const MarkdownFile plain(MarkdownDocument(large, false));
    MarkdownFile bundle = MarkdownFile::read(path(QStringLiteral("Doc.textbundle")));
    bundle.document = MarkdownDocument(large, false);
    // The text of this bundle is small; only the copy of its clip runs into the limit.
    const MarkdownFile media = MarkdownFile::read(path(QStringLiteral("Media.textbundle")));
    // Saved over itself, the bundle's media would be shared, not copied: it is saved elsewhere.
    const struct {
        const char* name;
        // The rows refer to the three objects above and do not copy them, so those must outlive
        // the table.
        const MarkdownFile& file;
        ContentType type;
    } cases[] = {
        {"Doc.md", plain, MarkdownFileType::writable()},
        {"Doc.textbundle", bundle, MarkdownFileType::textBundle()},
        {"Media copy.textbundle", media, MarkdownFileType::textBundle()},
    };
    // Taken once, after all files are in place. Each failed save must leave the whole directory as
    // it was, so the same picture serves every row.
    const auto before = tree(dir.path());
    for (const auto& c : cases) {
        const QString target = path(QString::fromLatin1(c.name));
        const auto run = test::runUnderFileSizeLimit(kLimit, [&] { c.file.save(target, c.type); });
        EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw) << c.name << ": " << run.message.toStdString();
        // This is the system's wording for the error EFBIG. It shows that the save failed on the
        // limit and not for some other reason.
        EXPECT_TRUE(run.message.contains(QStringLiteral("File too large"))) << run.message.toStdString();
        // The whole directory is compared and not just the target, so a half-written temporary
        // file or a started "Media copy.textbundle" would show up by name.
        EXPECT_EQ(changes(before, tree(dir.path())), "") << c.name;
    }

    // A save within the limit still goes through in the same setting.
    const MarkdownFile small(MarkdownDocument(QStringLiteral("short"), false));
    const auto run = test::runUnderFileSizeLimit(
        kLimit, [&] { small.save(path(QStringLiteral("Doc.md")), MarkdownFileType::writable()); });
    EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::finished) << run.message.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("Doc.md"))), QByteArray("short"));
}

TEST_F(MarkdownFileTest, LinkedMembersStayLinksAndNothingIsReadThroughThem)
{
    const QByteArray secret = "top secret bytes";
    // Both secrets are real files outside the bundle, so following either link would succeed and
    // bring their bytes along.
    writeFile(path(QStringLiteral("secret.txt")), secret);
    writeFile(path(QStringLiteral("Private/diary.txt")), secret);
    const QString bundle = path(QStringLiteral("Linked.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "![](assets/pic.png)");
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    // A relative link starts from the folder that holds it: two steps up from assets, one step up
    // from the bundle itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../secret.txt"), bundle + QStringLiteral("/assets/pic.png")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../Private"), bundle + QStringLiteral("/Notes")));

    MarkdownFile file = MarkdownFile::read(bundle);
    file.document = MarkdownDocument(QStringLiteral("edited"), false);
    // Saves over the bundle it came from and then to a new place, because members have to stay
    // links both when the bundle is replaced and when it is copied.
    file.save(bundle, MarkdownFileType::textBundle());
    file.save(path(QStringLiteral("Copy.textbundle")), MarkdownFileType::textBundle());

    for (const QString& saved : {bundle, path(QStringLiteral("Copy.textbundle"))}) {
        const auto items = tree(saved);
        // The link was made relative, but symLinkTarget() gives the absolute path. The copy lies
        // beside the original, so the same relative target leads to the same file from both.
        EXPECT_EQ(item(items, QStringLiteral("assets/pic.png")),
            "link to " + QFile::encodeName(path(QStringLiteral("secret.txt"))));
        EXPECT_EQ(
            item(items, QStringLiteral("Notes")), "link to " + QFile::encodeName(path(QStringLiteral("Private"))));
        EXPECT_EQ(item(items, QStringLiteral("text.markdown")), QByteArray("edited"));
        // Looks at each item and not just the two links, so the secret would be found under
        // whatever name it was copied.
        for (const auto& [name, bytes] : items)
            EXPECT_FALSE(bytes.contains(secret)) << name.toStdString();
    }
    // Writing through a link would have changed the files outside the bundle.
    EXPECT_EQ(readAll(path(QStringLiteral("secret.txt"))), secret);
    EXPECT_EQ(readAll(path(QStringLiteral("Private/diary.txt"))), secret);
}

// A FIFO or a socket inside a bundle is never opened, not even when its name makes it look like
// the text: the bundle opens, and each save leaves it out and names it.
TEST_F(MarkdownFileTest, SpecialMembersAreNeverReadAndEachSaveNamesThemLeftOut)
{
    const QString bundle = path(QStringLiteral("Special.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "words");
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    // Opening a FIFO to read blocks until someone opens it to write. A read that touched this one
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle + QStringLiteral("/text.md")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle + QStringLiteral("/assets/pipe.png")).constData(), 0600), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(bundle + QStringLiteral("/assets/socket"));
    // sun_path is a short array of fixed size. The path must be strictly smaller, so that a zero
    // from the cleared struct is left after it; a very long temporary directory would stop the
    // test here.
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding is what creates the socket's entry in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    MarkdownFile file = MarkdownFile::read(bundle);
    EXPECT_EQ(file.textFileName, QStringLiteral("text.markdown"));
    file.document = MarkdownDocument(QStringLiteral("edited"), false);
    // save() returns the left-out members as paths relative to the bundle, in sorted order.
    const QStringList special{
        QStringLiteral("assets/pipe.png"), QStringLiteral("assets/socket"), QStringLiteral("text.md")};
    // The copy is saved first, while the special members are still in the bundle on disk; the save
    // over the bundle removes them.
    EXPECT_EQ(file.save(path(QStringLiteral("Copy.textbundle")), MarkdownFileType::textBundle()), special);
    EXPECT_EQ(file.save(bundle, MarkdownFileType::textBundle()), special);
    ::close(listener);
    for (const QString& saved : {bundle, path(QStringLiteral("Copy.textbundle"))}) {
        EXPECT_EQ(entries(saved),
            (QStringList{QStringLiteral("assets"), QStringLiteral("info.json"), QStringLiteral("text.markdown")}));
        EXPECT_EQ(readAll(saved + QStringLiteral("/text.markdown")), QByteArray("edited"));
        // The assets folder is kept even though nothing in it could be saved.
        EXPECT_EQ(entries(saved + QStringLiteral("/assets")), QStringList());
    }
}

// Qt lists no entry whose name is not UTF-8 (a bundle zipped in a legacy code page): replacing
// its folder would lose it without a word, so the save stops and names it.
TEST_F(MarkdownFileTest, AMemberNamedInAnotherEncodingStopsASaveOverItsBundle)
{
    // What is altered between reading and saving: just the text, an added picture or a new
    // thumbnail.
    enum class Change { text, picture, thumbnail };
    // The unlisted entry lies at the top, in assets or in QuickLook. The second row changes only
    // the text, yet the save must stop there too, although nothing in assets was touched.
    const struct {
        const char* folder;
        Change change;
    } cases[] = {
        {"", Change::text}, {"/assets", Change::text}, {"/assets", Change::picture}, {"/QuickLook", Change::thumbnail}};
    for (const auto& c : cases) {
        const QString bundle = path(QStringLiteral("Legacy.textbundle"));
        writeFile(bundle + QStringLiteral("/text.markdown"), "old");
        QDir().mkpath(bundle + QString::fromLatin1(c.folder));
        // Put together as raw bytes: a lone 0xE9 is a Latin-1 letter and not valid UTF-8, so the
        // name would not survive the way through a QString.
        const QByteArray unnamed = QFile::encodeName(bundle) + c.folder + "/Caf\xE9.png";
        // Uses the system call because QFile would encode the name again. O_EXCL makes a leftover
        // from an earlier row fail here and not pass for the new file.
        const int fd = ::open(unnamed.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << c.folder;
        ASSERT_EQ(::write(fd, "picture", 7), 7);
        ::close(fd);

        // Reading still works; only a save that would replace the folder is refused.
        MarkdownFile file = MarkdownFile::read(bundle);
        file.document = MarkdownDocument(QStringLiteral("new"), false);
        if (c.change == Change::picture)
            file.assets->add("png", QStringLiteral("added"), QStringLiteral("png"));
        if (c.change == Change::thumbnail)
            file.assets->setPage(QByteArray("jpeg"));
        // Catches the error by hand, since its message has to be checked as well. "Caf" is the
        // part of the name before the byte that cannot be decoded.
        try {
            file.save(bundle, MarkdownFileType::textBundle());
            ADD_FAILURE() << "saved over " << c.folder;
        } catch (const FileError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("Caf"))) << error.message().toStdString();
        }
        EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("old")) << c.folder;
        // The buffer is cleared and larger than the 7 bytes read, so the text in it ends with a
        // zero for the string comparison.
        char kept[16] = {};
        const int opened = ::open(unnamed.constData(), O_RDONLY);
        // If the file is gone, -1 is compared with 7 and nothing is read from an invalid
        // descriptor.
        EXPECT_EQ(opened >= 0 ? ::read(opened, kept, sizeof kept) : -1, 7) << c.folder;
        EXPECT_STREQ(kept, "picture") << c.folder;
        ::close(opened);
        // Qt cannot remove what it does not list.
        ::unlink(unnamed.constData());
        // Comes after the unlink, as the entry would otherwise keep its folder from being removed.
        // Each row uses the same bundle path and needs it to be gone.
        QDir(bundle).removeRecursively();
    }
}
