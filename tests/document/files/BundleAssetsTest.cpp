#include "document/files/BundleAssets.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(BundleAssets, NamesRunOnWithoutClashes)
{
    BundleAssets assets;
    EXPECT_EQ(assets.add("a", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image.png"));
    EXPECT_EQ(assets.add("b", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image-2.png"));
    EXPECT_EQ(assets.add("c", QStringLiteral("image"), QStringLiteral("png")), QStringLiteral("assets/image-3.png"));
    EXPECT_EQ(assets.added().size(), 3u);
    EXPECT_EQ(assets.added().at(QStringLiteral("image-2.png")), QByteArray("b"));
}

TEST(BundleAssets, ExistingNamesBlockIgnoringCase)
{
    BundleAssets assets;
    assets.noteExisting({QStringLiteral("Photo.JPG")});
    EXPECT_EQ(assets.add("x", QStringLiteral("photo"), QStringLiteral("jpg")), QStringLiteral("assets/photo-2.jpg"));
}

TEST(BundleAssets, EmptyPartsAndUnsafeNames)
{
    struct Case {
        QString base, ext, expected;
    };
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
