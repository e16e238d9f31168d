/*
 * Exercises an export that gathers extra files for a document. Media are registered first through
 * add, which returns the link to put into the text, and save then writes the document, either
 * alone or together with its assets in a new folder. The order matters: links are settled by add,
 * while the folder's name can still change until save. The tests work in a temporary directory and
 * compare file trees, contents and links with literal values.
 */
#include "export/ExportAssets.h"

#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/QtPrinting.h"

#include "ExportTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bw {
namespace {

using test::contents;
using test::put;

class ExportAssetsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }

    QStringList tree() const { return test::tree(root.path()); }

    QTemporaryDir temporary;
    // Built from temporary, so it must stay declared after it: members are initialised in
    // declaration order.
    QDir root{temporary.path()};
};

TEST_F(ExportAssetsTest, AnExportWithoutAssetsWritesOnlyTheDocument)
{
    ExportAssets assets(path("Notes.html"));
    assets.save("<p>text</p>", path("Notes.html"));
    EXPECT_EQ(tree(), QStringList{"Notes.html"});
    EXPECT_EQ(contents(path("Notes.html")), "<p>text</p>");
}

TEST_F(ExportAssetsTest, NamesAreUniqueRegardlessOfCaseAndEachFileIsCopiedOnce)
{
    // Registered below by path, so its content is read from disk, unlike the other assets, whose
    // bytes are handed to add directly.
    put(path("shared.png"), "shared bytes");
    ExportAssets assets(path("Notes.html"));

    EXPECT_EQ(assets.add("first", "image.png"), "assets/image.png");
    EXPECT_EQ(assets.add("second", "image.png"), "assets/image-2.png");
    for (int link = 0; link < 3; ++link)
        EXPECT_EQ(assets.add(path("shared.png")), "assets/shared.png");
    // QDir::filePath does not tidy the path, and there is no folder x. The file must still be
    // recognised as the one already added, or a shared-2.png would appear.
    EXPECT_EQ(assets.add(root.filePath("./x/../shared.png")), "assets/shared.png");
    EXPECT_EQ(assets.add("upper", "Photo.PNG"), "assets/Photo.PNG");
    // photo.png differs from Photo.PNG only in case, and the two would overwrite each other on a
    // file system that ignores case. The number goes before the suffix, which keeps its own
    // spelling.
    EXPECT_EQ(assets.add("lower", "photo.png"), "assets/photo-2.png");
    // The link is percent-encoded, while the file on disk keeps its space, as the tree below
    // shows.
    EXPECT_EQ(assets.add("spaced", "Figure 1.png"), "assets/Figure%201.png");
    EXPECT_EQ(assets.add("one", "data"), "assets/data");
    EXPECT_EQ(assets.add("two", "data"), "assets/data-2");
    // Numbers wanted as names are passed over by later copies, whatever their case.
    EXPECT_EQ(assets.add("third", "image-3.png"), "assets/image-3.png");
    // image.png, image-2.png and image-3.png are taken by now, so the next free number is 4. The
    // upper-case request after it has to pass over that one too and ends at 5.
    EXPECT_EQ(assets.add("fourth", "image.png"), "assets/image-4.png");
    EXPECT_EQ(assets.add("fifth", "IMAGE.png"), "assets/IMAGE-5.png");
    assets.save("<html>", path("Notes.html"));

    EXPECT_EQ(assets.exportFolder(), path("Notes (HTML)"));
    // The expected order is by character code, so capitals come before small letters and
    // IMAGE-5.png precedes data. The original shared.png stays where it was.
    EXPECT_EQ(tree(),
        QStringList({"Notes (HTML)/", "Notes (HTML)/Notes.html", "Notes (HTML)/assets/",
            "Notes (HTML)/assets/Figure 1.png", "Notes (HTML)/assets/IMAGE-5.png", "Notes (HTML)/assets/Photo.PNG",
            "Notes (HTML)/assets/data", "Notes (HTML)/assets/data-2", "Notes (HTML)/assets/image-2.png",
            "Notes (HTML)/assets/image-3.png", "Notes (HTML)/assets/image-4.png", "Notes (HTML)/assets/image.png",
            "Notes (HTML)/assets/photo-2.png", "Notes (HTML)/assets/shared.png", "shared.png"}));
    EXPECT_EQ(contents(path("Notes (HTML)/assets/image-2.png")), "second");
    EXPECT_EQ(contents(path("Notes (HTML)/assets/shared.png")), "shared bytes");
    EXPECT_EQ(contents(path("Notes (HTML)/Notes.html")), "<html>");
}

TEST_F(ExportAssetsTest, FolderNames)
{
    ASSERT_TRUE(root.mkdir("Notes (Word)"));
    // A link to nothing. QFileInfo::exists() is false for it although the name is taken, so
    // Draft.html must still move on to the folder numbered 2.
    ASSERT_TRUE(QFile::link(path("nowhere"), path("Draft (HTML)")));
    // The suffix chooses the label whatever its case, and the base name keeps its own: notes.Rtf
    // becomes notes (RTF). Without a suffix there is no label. A taken folder name gets a number
    // after the label.
    const struct {
        const char* destination;
        const char* folder;
    } cases[] = {
        {"Notes.html", "Notes (HTML)"},
        {"Notes.htm", "Notes (HTML)"},
        {"Notes.docx", "Notes (Word) 2"},
        {"Notes.Markdown", "Notes (Markdown)"},
        {"notes.txt", "notes (TXT)"},
        {"notes.Rtf", "notes (RTF)"},
        {"Notes", "Notes"},
        {"Draft.html", "Draft (HTML) 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportAssets::folder(path(c.destination)), path(c.folder)) << c.destination;
}

TEST_F(ExportAssetsTest, OnlyRegularFilesAreAddedAndNamesStayInsideTheAssetsFolder)
{
    ASSERT_TRUE(root.mkdir("folder"));
    // Opening a pipe for reading would wait for a writer, and /dev/zero has no end, so both have
    // to be turned down by their type before any reading starts.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    put(path("real.png"), "real");
    ASSERT_TRUE(QFile::link(path("real.png"), path("link.png")));
    ExportAssets assets(path("Notes.html"));

    EXPECT_FALSE(assets.add(path("folder")));
    EXPECT_FALSE(assets.add(path("pipe.png")));
    EXPECT_FALSE(assets.add(QStringLiteral("/dev/zero")));
    EXPECT_FALSE(assets.add(path("absent.png")));
    // A link to a regular file is accepted under the link's own name. The export receives the
    // target's bytes as a real file, which the last two checks confirm.
    EXPECT_EQ(assets.add(path("link.png")), "assets/link.png");
    // Names that cannot be used fall back to asset, keeping a suffix such as .png. Numbering goes
    // by the full name: "..", "." and "" give asset, asset-2 and asset-3, while the two .png
    // requests start again with asset.png and asset-2.png.
    const struct {
        QString wanted;
        const char* link;
    } names[] = {
        {"..", "assets/asset"},
        {".", "assets/asset-2"},
        {"", "assets/asset-3"},
        {"../../escape.png", "assets/asset.png"},
        {QStringLiteral("nul") + QChar() + ".png", "assets/asset-2.png"},
    };
    for (const auto& n : names)
        EXPECT_EQ(assets.add("bytes", n.wanted), n.link) << n.wanted.toStdString();
    assets.save("<html>", path("Notes.html"));

    // QDir::System also lists pipes and broken links, so a stray special file would show up here.
    EXPECT_EQ(QDir(path("Notes (HTML)/assets")).entryList(QDir::Files | QDir::System, QDir::Name),
        QStringList({"asset", "asset-2", "asset-2.png", "asset-3", "asset.png", "link.png"}));
    EXPECT_FALSE(QFileInfo(path("Notes (HTML)/assets/link.png")).isSymLink());
    EXPECT_EQ(contents(path("Notes (HTML)/assets/link.png")), "real");
}

TEST_F(ExportAssetsTest, AFolderThatAppearsBeforeSavingIsLeftAlone)
{
    ExportAssets assets(path("Notes.html"));
    assets.add("bytes", "image.png");
    // Made after the constructor and add have run, so a name chosen that early would be out of
    // date. The links stay valid because they are relative to whichever folder save ends up using.
    ASSERT_TRUE(root.mkdir("Notes (HTML)"));
    put(path("Notes (HTML)/Notes.html"), "someone else's");

    assets.save("<html>", path("Notes.html"));
    EXPECT_EQ(assets.exportFolder(), path("Notes (HTML) 2"));
    EXPECT_EQ(contents(path("Notes (HTML)/Notes.html")), "someone else's");
    EXPECT_EQ(contents(path("Notes (HTML) 2/Notes.html")), "<html>");
    EXPECT_EQ(contents(path("Notes (HTML) 2/assets/image.png")), "bytes");
}

TEST_F(ExportAssetsTest, AFailedSaveLeavesNoFolderBehind)
{
    put(path("picture.png"), "picture");
    {
        ExportAssets assets(path("Notes.html"));
        assets.add("bytes", "first.png");
        ASSERT_TRUE(assets.add(path("picture.png")));
        // The file passes add and is gone by the time of save, so the failure comes from copying.
        // Removing it also leaves the root empty, which lets the tree check below expect nothing
        // at all.
        ASSERT_TRUE(QFile::remove(path("picture.png")));
        EXPECT_THROW(assets.save("<html>", path("Notes.html")), FileError);
        EXPECT_EQ(tree(), QStringList());
    }
    {
        // A full disk halfway through the assets.
        const test::LimitedRun run = test::runUnderFileSizeLimit(1024, [&] {
            ExportAssets assets(path("Notes.html"));
            assets.add("small", "small.png");
            // The five bytes of small.png fit under the limit of 1024 and these 4096 do not, so
            // the save fails on this asset and must take back whatever it has already written.
            assets.add(QByteArray(4096, 'x'), "large.png");
            assets.save("<html>", path("Notes.html"));
        });
        EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw) << run.message.toStdString();
        EXPECT_EQ(tree(), QStringList());
    }
}

} // namespace
} // namespace bw
