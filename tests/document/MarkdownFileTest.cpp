/*
 * Writes documents and bundles into a temporary folder, reads them with MarkdownFile, saves them
 * and compares what is on disk. The tests cover which text member is chosen, which errors are
 * reported, and what a save has to leave alone: names, bytes, unknown members and pictures changed
 * meanwhile. Most follow the same path of writeFile, read, a change to the document or its assets,
 * save, and then a look through entries and readAll.
 */
#include "document/MarkdownFile.h"
#include "document/MarkdownFileType.h"
#include "document/TextBundleWriter.h"
#include "platform/FileError.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so the bundle and any subfolder are made first; this is how a
    // path such as "Keep.textbundle/Notes/idea.txt" can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one, which would also read as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& path)
{
    // Hidden members are listed too, so a leftover dot file from a save would fail a comparison.
    // The order is case-sensitive, which puts "QuickLook" before "assets".
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

FileError::Code readError(const QString& path)
{
    try {
        MarkdownFile::read(path);
    } catch (const FileError& error) {
        return error.code();
    }
    // A read that succeeds is reported here, and the code returned below differs from the one the
    // tests expect. Exceptions of other types pass through to the test framework.
    ADD_FAILURE() << "read succeeded: " << path.toStdString();
    return FileError::Code::fileReadUnknown;
}

// The framework builds a new fixture for each test, so every test starts with an empty folder,
// which QTemporaryDir removes afterwards.
class MarkdownFileTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MarkdownFileTest, TextMemberKeepsItsNameThroughASave)
{
    writeFile(path(QStringLiteral("A.textbundle/TEXT.MD")), "# Hi\n");
    const MarkdownFile file = MarkdownFile::read(path(QStringLiteral("A.textbundle")));
    EXPECT_EQ(file.textFileName, QStringLiteral("TEXT.MD"));
    EXPECT_EQ(file.document.text(), QStringLiteral("# Hi\n"));
    file.save(path(QStringLiteral("A.textbundle")), MarkdownFileType::textBundle());
    // A save that wrote the text under the default name would leave a text.markdown here as well.
    // The info.json is new, since the bundle had none.
    EXPECT_EQ(entries(path(QStringLiteral("A.textbundle"))),
        (QStringList{QStringLiteral("TEXT.MD"), QStringLiteral("info.json")}));
}

TEST_F(MarkdownFileTest, UnreadableDocumentsAreCorruptFiles)
{
    // The text member's name is right, but it is a folder.
    QDir().mkpath(path(QStringLiteral("Folder.textbundle/text.markdown")));
    // The byte E9 opens a multi-byte UTF-8 sequence that never continues, so the text is not valid
    // UTF-8. The plain file below fails the same way, with EF followed by an ordinary letter.
    writeFile(path(QStringLiteral("Latin.textbundle/text.md")), "caf\xe9");
    writeFile(path(QStringLiteral("latin.md")), "na\xefve");
    QDir().mkpath(path(QStringLiteral("Empty.textbundle")));
    for (const char* name : {"Folder.textbundle", "Latin.textbundle", "latin.md", "Empty.textbundle"})
        EXPECT_EQ(readError(path(QString::fromLatin1(name))), FileError::Code::fileReadCorruptFile) << name;
}

TEST_F(MarkdownFileTest, TheFirstTextMemberByNameIsTakenEveryTime)
{
    // The member that must lose is written first, so taking the oldest one would give the wrong
    // answer. By name "text.md" sorts before "text.txt".
    writeFile(path(QStringLiteral("Two.textbundle/text.txt")), "second");
    writeFile(path(QStringLiteral("Two.textbundle/text.md")), "first");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MarkdownFile::read(path(QStringLiteral("Two.textbundle"))).textFileName, QStringLiteral("text.md"));
}

TEST_F(MarkdownFileTest, ScreenplaysAreFountainFilesOnly)
{
    const QByteArray fountain = "INT. HOUSE - DAY\n\nShe waits.\n";
    writeFile(path(QStringLiteral("Pilot.FOUNTAIN")), fountain);
    writeFile(path(QStringLiteral("Pilot.txt")), fountain);
    writeFile(path(QStringLiteral("Pilot.textbundle/text.fountain")), fountain);
    // The extension decides here, in any case of letters, although the caller passes the plain
    // text type.
    EXPECT_TRUE(MarkdownFile::read(path(QStringLiteral("Pilot.FOUNTAIN")), ContentType::plainText)
                    .document.screenplay()
                    .has_value());
    EXPECT_FALSE(MarkdownFile::read(path(QStringLiteral("Pilot.txt"))).document.screenplay().has_value());
    // The same file as above becomes a screenplay once the caller names the type, so either the
    // extension or the type is enough.
    EXPECT_TRUE(MarkdownFile::read(path(QStringLiteral("Pilot.txt")), MarkdownFileType::fountain())
                    .document.screenplay()
                    .has_value());
    // Inside a bundle the text member's extension does not count.
    EXPECT_FALSE(MarkdownFile::read(path(QStringLiteral("Pilot.textbundle"))).document.screenplay().has_value());
}

TEST_F(MarkdownFileTest, PlainDocumentSavedAsBundle)
{
    writeFile(path(QStringLiteral("note.md")), "text");
    MarkdownFile file = MarkdownFile::read(path(QStringLiteral("note.md")));
    file.save(path(QStringLiteral("plain.textbundle")), MarkdownFileType::textBundle());
    // Without pictures or a page, no empty assets or QuickLook folder is made. The text member
    // gets the default name, not one derived from note.md.
    EXPECT_EQ(entries(path(QStringLiteral("plain.textbundle"))),
        (QStringList{QStringLiteral("info.json"), QStringLiteral("text.markdown")}));
    EXPECT_EQ(readAll(path(QStringLiteral("plain.textbundle/info.json"))), TextBundleWriter::info());

    file.assets->add("png", QStringLiteral("image"), QStringLiteral("png"));
    file.assets->setPage(QByteArray("jpeg"));
    // The same object is saved again after its assets changed, now to another path; the page set
    // above ends up as QuickLook/Thumbnail.jpg.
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
    writeFile(bundle + QStringLiteral("/info.json"), "{\"creatorIdentifier\":\"someone.else\"}");
    writeFile(bundle + QStringLiteral("/extra.txt"), "extra");
    writeFile(bundle + QStringLiteral("/Notes/idea.txt"), "idea");
    MarkdownFile file = MarkdownFile::read(bundle);
    // Only the document is replaced. What the read remembered about the bundle's other members
    // stays with the file object, and the save relies on it.
    file.document = MarkdownDocument(QStringLiteral("new"), false);
    file.save(bundle, MarkdownFileType::textBundle());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("new"));
    // An info.json that came with the bundle is kept byte for byte, not replaced by the one a new
    // bundle gets.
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
    // The link is relative to the bundle, made of the folder, the suggested name and the
    // extension, and it matches the place where the save puts the picture.
    EXPECT_EQ(link, QStringLiteral("assets/photo.jpg"));
    file.save(bundle, MarkdownFileType::textBundle());
    // Someone changes the saved picture on disk; the next save must not put the old bytes back.
    writeFile(bundle + QStringLiteral("/assets/photo.jpg"), "edited");
    file.save(bundle, MarkdownFileType::textBundle());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/assets/photo.jpg")), QByteArray("edited"));
}

TEST_F(MarkdownFileTest, QuickLookFolderKeepsOtherMembers)
{
    const QString bundle = path(QStringLiteral("QL.textbundle"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "x");
    writeFile(bundle + QStringLiteral("/QuickLook/thumbnail.png"), "png");
    writeFile(bundle + QStringLiteral("/QuickLook/Preview.pdf"), "pdf");
    MarkdownFile file = MarkdownFile::read(bundle);
    file.save(bundle, MarkdownFileType::textBundle());
    // With no page set, the thumbnail from disk stays as it was.
    EXPECT_EQ(entries(bundle + QStringLiteral("/QuickLook")),
        (QStringList{QStringLiteral("Preview.pdf"), QStringLiteral("thumbnail.png")}));
    file.assets->setPage(QByteArray("jpeg"));
    file.save(bundle, MarkdownFileType::textBundle());
    // A new page takes the place of the old thumbnail even though its name and format differ, so
    // the bundle does not end up with two. The preview beside it is not a thumbnail and stays.
    EXPECT_EQ(entries(bundle + QStringLiteral("/QuickLook")),
        (QStringList{QStringLiteral("Preview.pdf"), QStringLiteral("Thumbnail.jpg")}));
}

TEST_F(MarkdownFileTest, EmptyDocumentsSaveAsZeroBytes)
{
    const MarkdownFile file(MarkdownDocument(QString(), false));
    file.save(path(QStringLiteral("empty.md")), MarkdownFileType::writable());
    // No line feed and no byte order mark may be added to an empty text.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("empty.md"))).size(), 0);
    file.save(path(QStringLiteral("empty.textbundle")), MarkdownFileType::textBundle());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("empty.textbundle/text.markdown"))).size(), 0);
}

TEST_F(MarkdownFileTest, ByteOrderMarkAndLineEndingsRoundTrip)
{
    // A byte order mark, CR LF, a lone CR and a closing U+2028 in one text: a save that settled on
    // a single line ending or dropped the mark would change these bytes.
    const QByteArray bytes = "\xEF\xBB\xBFline\r\nnext\rlast\xE2\x80\xA8";
    writeFile(path(QStringLiteral("bom.md")), bytes);
    MarkdownFile::read(path(QStringLiteral("bom.md")))
        .save(path(QStringLiteral("bom.md")), MarkdownFileType::writable());
    EXPECT_EQ(readAll(path(QStringLiteral("bom.md"))), bytes);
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
    // The rename comes after the read, so the file object still refers to a bundle that is no
    // longer at its path. A different bundle then takes that path and serves as the one to
    // protect.
    QDir().rename(bundle, moved);
    writeFile(bundle + QStringLiteral("/text.markdown"), "precious");
    // Removing the movie from the moved folder as well means that following the rename would not
    // find it either.
    QFile::remove(moved + QStringLiteral("/assets/movie.mov"));
    MarkdownFile::WriteConfiguration configuration{MarkdownFileType::textBundle(), std::nullopt};
    // Building the wrapper and writing it are one expression, so the error may come from either
    // step.
    EXPECT_THROW(file.fileWrapper(configuration).write(bundle), FileError);
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("precious"));
}

// Bundles laid out as the public TextBundle format describes them, written by other applications.
TEST_F(MarkdownFileTest, BundlesOfOtherApplicationsRoundTrip)
{
    const QString fixtures = test::fixturePath(QStringLiteral("textbundle"));
    for (const QString& name : entries(fixtures)) {
        const QString source = fixtures + QLatin1Char('/') + name;
        const MarkdownFile file = MarkdownFile::read(source);
        // The text in memory has to encode back to the exact bytes of the member it was read from.
        EXPECT_EQ(file.document.text().toUtf8(), readAll(source + QLatin1Char('/') + file.textFileName))
            << name.toStdString();
        const QString copy = path(name);
        file.save(copy, MarkdownFileType::textBundle());
        // This compares the top level only; the loop below looks at the bytes, also of two members
        // inside assets.
        EXPECT_EQ(entries(copy), entries(source)) << name.toStdString();
        // A fixture need not have all of these: a member absent on both sides reads as the same
        // marker, while one lost in the copy does not.
        for (const QString& member : {QStringLiteral("info.json"), file.textFileName,
                 QStringLiteral("assets/harbour.png"), QStringLiteral("assets/route.txt")})
            EXPECT_EQ(readAll(copy + QLatin1Char('/') + member), readAll(source + QLatin1Char('/') + member))
                << name.toStdString() << " " << member.toStdString();
    }
}
