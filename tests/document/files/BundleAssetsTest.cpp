/*
 * Checks how pictures and other media get their file names inside a bundle's assets folder. add()
 * takes the bytes, a wished base name and an extension, makes the name usable, unique and short
 * enough, and returns the link to put in the text. Names passed to noteExisting() beforehand count
 * as taken. The static helpers fileBase() and ownLine() prepare a base name and the line breaks
 * around an inserted link.
 */
#include "document/files/BundleAssets.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace bw;

TEST(BundleAssets, NamesRunOnWithoutClashes)
{
    BundleAssets assets;
    EXPECT_EQ(assets.add("a", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image.png"));
    EXPECT_EQ(assets.add("b", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image-2.png"));
    EXPECT_EQ(assets.add("c", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image-3.png"));
    // added() holds the bytes under the bare file name, without the "assets/" that the returned
    // link carries.
    EXPECT_EQ(assets.added().size(), 3u);
    EXPECT_EQ(assets.added().at(QStringLiteral("image-2.png")), QByteArray("b"));
}

TEST(BundleAssets, ExistingNamesBlockIgnoringCase)
{
    BundleAssets assets;
    // A file system that ignores letter case would hold only one of "Photo.JPG" and "photo.jpg".
    // The new name still keeps the letter case that was asked for.
    assets.noteExisting({QStringLiteral("Photo.JPG")});
    EXPECT_EQ(assets.add("x", QStringLiteral("photo"), QStringLiteral("jpg")), QStringLiteral("assets/photo-2.jpg"));
}

TEST(BundleAssets, EmptyPartsAndUnsafeNames)
{
    struct Case {
        QString base, ext, expected;
    };
    // An empty base, or one that is just ".", becomes "image". Slashes turn into hyphens in the
    // base and in the extension, so the result is a single path component. The dot stays even when
    // the extension is empty.
    const Case cases[] = {
        {QString(), QStringLiteral("png"), QStringLiteral("assets/image.png")},
        {QStringLiteral("clip"), QString(), QStringLiteral("assets/clip.")},
        // A name must never lead out of the assets folder.
        {QStringLiteral("../../etc/passwd"), QStringLiteral("png"), QStringLiteral("assets/..-..-etc-passwd.png")},
        {QStringLiteral("."), QString(), QStringLiteral("assets/image.")},
        {QStringLiteral("a"), QStringLiteral("p/ng"), QStringLiteral("assets/a.p-ng")},
    };
    for (const Case& c : cases) {
        BundleAssets assets;
        EXPECT_EQ(assets.add("x", c.base, c.ext), c.expected) << c.base.toStdString();
    }
}

TEST(BundleAssets, FileBase)
{
    // Letters, digits, "_" and "-" stay, and every other character becomes one hyphen; hyphens
    // left at the ends are cut. Runs are not merged: the space and the bracket before "2024" give
    // two hyphens. "!!!" leaves nothing, a case for which add() has its fallback name.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("My Trip (2024).png"), QStringLiteral("My-Trip--2024--png")},
        {QStringLiteral("  café  "), QStringLiteral("café")},
        {QStringLiteral("!!!"), QString()},
        {QStringLiteral("a.b"), QStringLiteral("a-b")},
        {QStringLiteral("snake_case-name"), QStringLiteral("snake_case-name")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(BundleAssets::fileBase(input), expected) << input.toStdString();
}

TEST(BundleAssets, OwnLine)
{
    struct Case {
        QString text;
        qsizetype location, length;
        QString expected;
    };
    const QString s = QStringLiteral("S");
    // The location and length are the range the link replaces. Line breaks are added only until a
    // blank line separates it from its neighbours: around "X" they are already there, while
    // between "a" and "b" two are needed on each side. At the end of the text one break closes the
    // line.
    const Case cases[] = {
        {QString(), 0, 0, QStringLiteral("S\n")},
        {QStringLiteral("a\n\nX\n\nb"), 3, 1, QStringLiteral("S")},
        {QStringLiteral("a\n"), 2, 0, QStringLiteral("\nS\n")},
        {QStringLiteral("ab"), 1, 0, QStringLiteral("\n\nS\n\n")},
        {QStringLiteral("\nb"), 1, 0, QStringLiteral("\nS\n\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleAssets::ownLine(s, c.text, c.location, c.length), c.expected) << c.text.toStdString();
}

TEST(BundleAssets, NamesAreShortenedToWhatAFileSystemHoldsKeepingTheExtension)
{
    // 250 letters, which with ".png" come to 254 bytes, one below the limit of 255.
    const QString long254 = QString(250, u'a');
    struct Case {
        QString base, ext;
        QStringList taken;
        QString expected;
    };
    // The counter takes its room from the base: 249 letters and "-2.png" are 255 bytes. With
    // two-byte letters, 125 of them and ".gif" are 254 bytes, and one more would make 256. In the
    // row with four-byte characters, 3 + 62 * 4 + 4 is exactly 255.
    const Case cases[] = {
        {long254, QStringLiteral("png"), {}, long254 + QStringLiteral(".png")},
        // A taken name one byte short of the limit leaves no room for the counter.
        {long254, QStringLiteral("png"), {long254 + QStringLiteral(".png")},
            QString(249, u'a') + QStringLiteral("-2.png")},
        {QString(300, u'b'), QStringLiteral("mov"), {}, QString(251, u'b') + QStringLiteral(".mov")},
        // Two-byte letters are cut whole.
        {QString(200, QChar(0xE9)), QStringLiteral("gif"), {}, QString(125, QChar(0xE9)) + QStringLiteral(".gif")},
        // A character outside the basic plane is never split.
        {QString(3, u'x') + QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(70), QStringLiteral("png"), {},
            QString(3, u'x') + QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(62) + QStringLiteral(".png")},
        // An extension that would leave no room is shortened too.
        {QStringLiteral("clip"), QString(300, u'e'), {}, QStringLiteral("clip.") + QString(238, u'e')},
    };
    for (const Case& c : cases) {
        BundleAssets assets;
        assets.noteExisting(c.taken);
        const QString link = assets.add("x", c.base, c.ext);
        EXPECT_EQ(link, QStringLiteral("assets/") + c.expected) << c.base.size() << " " << c.ext.size();
        // Skips the 7 characters of "assets/" and counts UTF-8 bytes, not characters, because the
        // limit is in bytes.
        EXPECT_LE(link.mid(7).toUtf8().size(), 255);
        EXPECT_EQ(assets.added().count(link.mid(7)), 1u);
    }
}

TEST(BundleAssets, ShortenedNamesStayUnique)
{
    BundleAssets assets;
    const QString stem(400, u's');
    QSet<QString> names;
    // Twelve rounds take the counter to two digits, so the stem has to give up one more byte than
    // for "-2" to "-9".
    for (int i = 0; i < 12; ++i)
        names.insert(assets.add("x", stem, QStringLiteral("png")));
    // A repeated name would merge in the set and make it smaller than 12.
    EXPECT_EQ(names.size(), 12);
    for (const QString& link : names)
        EXPECT_LE(link.mid(7).toUtf8().size(), 255) << link.size();
}
