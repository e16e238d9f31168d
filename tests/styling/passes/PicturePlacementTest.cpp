/*
 * Checks where pictures are placed in a styled text and which links count as a picture at all. The
 * fixture test turns each input into a text dump of result and attributes and compares it with a
 * stored file, or rewrites that file in update mode. The list test skips the styler's main run and
 * calls PicturePlacement directly with a hand-made StylingRun. The last test styles links to
 * special files beside one to a real picture.
 */
#include "styling/passes/PicturePlacement.h"

#include "document/markdown/MarkdownDocument.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingRun.h"
#include "styling/StylingStores.h"
#include "support/StylingDump.h"
#include "support/StylingHarness.h"
#include "support/TestOutput.h"
#include "support/TextRendering.h"
#include "text/AttributedText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Each folder of tests/fixtures/picture-placement holds input.md, optionally "options" ("caret N",
// "columnWidth X") and expected.txt. The pictures beside the folders are found relative to a
// document in the fixture root; URLs are dumped relative to it. BW_UPDATE_GOLDEN=1 rewrites the
// expected files (review the diff before committing).
QString read(const QString& path)
{
    // A file that cannot be opened reads as empty. The options file may therefore be absent, while
    // an absent expected.txt shows up as a mismatch, since a dump is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString root()
{
    return test::fixturePath(QStringLiteral("picture-placement"));
}

MarkdownStyler fixtureStyler(StylingStores& stores)
{
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    styler.documentURL = QUrl::fromLocalFile(root() + QStringLiteral("/document.md"));
    return styler;
}

// Cuts the root's URL with its trailing slash, so that the expected files do not depend on where
// the source tree lies.
QString relativeDump(QString dump)
{
    return dump.replace(QUrl::fromLocalFile(root() + u'/').toString(), QString());
}

QString styledDump(const QString& name, const QString& input, const QString& options)
{
    StylingStores stores;
    MarkdownStyler styler = fixtureStyler(stores);
    std::optional<qsizetype> caret;
    // A line is a name and a value separated by a space, and both must be there. An unknown name
    // fails the test, but the remaining lines are still applied.
    for (const QString& line : options.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.at(0) == u"caret")
            caret = words.at(1).toLongLong();
        else if (words.at(0) == u"columnWidth")
            styler.columnWidth = words.at(1).toDouble();
        else
            ADD_FAILURE() << name.toStdString() << ": unknown option " << line.toStdString();
    }
    const test::Styled styled = test::style(styler, input, caret);
    // The PNG is for looking at; the comparison uses the returned text alone.
    test::writeTextPng(
        styled.storage, 500, QStringLiteral("pictures-%1.png").arg(name), styled.result.glyphSubstitutions);
    return relativeDump(QStringLiteral("== result\n") + StylingDump::result(styled.result, input)
        + QStringLiteral("== attributes\n") + StylingDump::attributes(styled.storage, styler.theme));
}

TEST(PicturePlacement, MatchesTheGoldenFixtures)
{
    const QDir folder(root());
    const QStringList cases = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Without this, a wrong path or an empty folder would pass with no case run.
    ASSERT_FALSE(cases.isEmpty()) << folder.path().toStdString();
    const bool update = qEnvironmentVariableIntValue("BW_UPDATE_GOLDEN") == 1;
    for (const QString& name : cases) {
        const QString path = folder.filePath(name);
        const QString actual
            = styledDump(name, read(path + QStringLiteral("/input.md")), read(path + QStringLiteral("/options")));
        // Updating replaces the comparison, so a run in this mode says nothing about correctness.
        if (update) {
            QFile out(path + QStringLiteral("/expected.txt"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(actual.toUtf8());
            continue;
        }
        EXPECT_EQ(actual.toStdString(), read(path + QStringLiteral("/expected.txt")).toStdString())
            << "fixture " << name.toStdString();
    }
}

// The list pass hands each child block of an item to the picture pass with the item's style.
TEST(PicturePlacement, PlacesAListItemPictureAfterItsMarker)
{
    // The first picture follows a marker at 2, the second fills a continuation line from 24 to 39
    // with its two leading spaces, and the third shares its line with "see" and gets no placement.
    const QString text = QStringLiteral("- ![a](wide.png)\n- text\n  ![b](wide.png)\n- see ![c](wide.png)\n");
    StylingStores stores;
    MarkdownStyler styler = fixtureStyler(stores);
    // A column of 60 less the item's indent of 20 leaves 40, the width expected of both
    // placements.
    styler.columnWidth = 60;
    const MarkdownDocument document(text);
    AttributedText storage(text);
    StylingResult result;
    StylingRun run{styler, storage, document, {0, text.size()}, result};
    // As the styler's own run is bypassed, the test supplies the line index of the document here
    // and the line offset of the list's block below, before the pass is called.
    styler.lineIndex = document.lineIndex();
    ParagraphStyle itemStyle = styler.baseParagraphStyle();
    itemStyle.headIndent = 20;

    const BlockRange& list = document.blockRanges().front();
    styler.lineOffset = list.lineOffset;
    // The nodes handed over are the blocks inside an item, not the item itself.
    for (const MarkdownNode& item : list.markup->children())
        for (const MarkdownNode& child : item.children())
            PicturePlacement::applyListImages(run, child, itemStyle);

    const QString wide = QUrl::fromLocalFile(root() + QStringLiteral("/wide.png")).toString();
    ASSERT_EQ(result.images.size(), 2u);
    // After a marker the marker stays in view; on a continuation line the whole line is hidden.
    EXPECT_EQ(result.images[0], (ImagePlacement{{2, 14}, QUrl(wide), {40, 20}, false, 20}));
    EXPECT_EQ(result.images[1], (ImagePlacement{{24, 16}, QUrl(wide), {40, 20}, false, 20}));
    EXPECT_EQ(result.hiddenRanges, (std::vector<TextRange>{{2, 14}, {24, 16}}));
    // The marker at 0 and both ends of the two pictures: the line height is fixed at the picture's
    // height across the whole line, marker included.
    for (const qsizetype position : {0, 2, 15, 24, 39}) {
        const std::optional<ParagraphStyle> style = storage.attributesAt(position).paragraphStyle;
        ASSERT_TRUE(style) << position;
        EXPECT_EQ(style->minimumLineHeight, 20) << position;
        EXPECT_EQ(style->maximumLineHeight, 20) << position;
        EXPECT_EQ(style->headIndent, 20) << position;
    }
}

// Opening a FIFO waits for a writer and /dev/zero never ends: only regular files are read.
TEST(PicturePlacement, APictureLinkToAFifoADeviceOrAFolderIsAMissingPicture)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    // The picture suffix on a folder must not be enough to make it a picture.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.png")));
    ASSERT_TRUE(QFile::copy(root() + QStringLiteral("/wide.png"), folder.filePath(QStringLiteral("wide.png"))));

    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    styler.documentURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("document.md")));
    const QString text = QStringLiteral("![](fifo)\n\n![](/dev/zero)\n\n![](folder.png)\n\n![](wide.png)\n");
    const test::Styled styled = test::style(styler, text);
    // The real picture comes last, so finding it also shows that the three links before it did not
    // stop the run.
    ASSERT_EQ(styled.result.images.size(), 1u);
    EXPECT_EQ(styled.result.images[0].url, QUrl::fromLocalFile(folder.filePath(QStringLiteral("wide.png"))));
}

} // namespace
} // namespace bw
