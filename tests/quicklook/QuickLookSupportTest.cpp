/*
 * Checks how the text of a file or text bundle is read for a preview, and how the theme is built
 * from the application's shared settings. The reading tests write small files and look at the
 * result's text and error: a refusal shows as a non-empty error, not as an exception. The theme
 * test goes through the stored suite, so values have to be shared before the settings are adopted
 * and a theme is made from them.
 */
#include "quicklook/QuickLookSupport.h"

#include "SettingsFolder.h"

#include "platform/UserDefaults.h"
#include "settings/LookSettings.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace bw {
namespace {

class QuickLookSupportTest : public test::SettingsFolder {
protected:
    // The suite as the application leaves it.
    void share(const QVariantMap& values)
    {
        UserDefaults suite(UserDefaults::suitePath(LookSettings::suiteName));
        // Clearing first makes a key missing from the new values count as removed; without it, the
        // second share of a test would still see what the first one stored.
        for (const QString& key : suite.keys())
            suite.removeObjectForKey(key);
        // The value is passed before the key.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            suite.setValue(it.value(), it.key());
    }
};

TEST_F(QuickLookSupportTest, BundleTextIsTheFirstRegularTextMemberByName)
{
    write(QStringLiteral("a.textbundle/text.zz"), "second");
    write(QStringLiteral("a.textbundle/TEXT.MD"), "first");
    write(QStringLiteral("a.textbundle/info.json"), "{}");
    // With case ignored, Text.folder sorts ahead of TEXT.MD, so it would win if directories
    // counted as members.
    QDir().mkpath(folder.filePath(QStringLiteral("a.textbundle/Text.folder")));
    EXPECT_EQ(QuickLookSupport::text(folder.filePath(QStringLiteral("a.textbundle")), std::nullopt).text,
        QStringLiteral("first"));

    // Here the only member with a fitting name is a directory, which leaves nothing to read.
    QDir().mkpath(folder.filePath(QStringLiteral("b.textbundle/text.md")));
    write(QStringLiteral("b.textbundle/info.json"), "{}");
    const auto none = QuickLookSupport::text(folder.filePath(QStringLiteral("b.textbundle")), std::nullopt);
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_TRUE(none.text.isEmpty());
}

// As in the application, a text member that is a symbolic link is never read, wherever it points.
TEST_F(QuickLookSupportTest, BundleTextIsNeverASymbolicLink)
{
    // The target exists and holds text, so the error below comes from the link itself and not from
    // a dangling path.
    const QString outside = write(QStringLiteral("private.md"), "private words");
    write(QStringLiteral("a.textbundle/info.json"), "{}");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                  QFile::encodeName(folder.filePath(QStringLiteral("a.textbundle/text.markdown"))).constData()),
        0);
    const auto refused = QuickLookSupport::text(folder.filePath(QStringLiteral("a.textbundle")), std::nullopt);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(refused.text.isEmpty());

    // By name text.markdown comes before text.md, so the link has to be passed over, not end the
    // search.
    write(QStringLiteral("a.textbundle/text.md"), "own words");
    EXPECT_EQ(QuickLookSupport::text(folder.filePath(QStringLiteral("a.textbundle")), QuickLookSupport::thumbnailHeadBytes).text,
        QStringLiteral("own words"));
}

TEST_F(QuickLookSupportTest, TextDecodesUtf8ElseLatin1AndRefusesWhatIsNoRegularFile)
{
    EXPECT_EQ(QuickLookSupport::text(write(QStringLiteral("u.md"), "caf\xc3\xa9"), std::nullopt).text,
        QStringLiteral("café"));
    // A lone E9 byte followed by a space is not valid UTF-8, so the whole text is read as Latin-1.
    // Bytes 93 and 94 then become the control characters U+0093 and U+0094, not curly quotes.
    EXPECT_EQ(QuickLookSupport::text(write(QStringLiteral("w.md"), "caf\xe9 \x93q\x94"), std::nullopt).text,
        QStringLiteral("café \u0093q\u0094"));
    EXPECT_FALSE(QuickLookSupport::text(folder.filePath(QStringLiteral("missing.md")), std::nullopt).error.isEmpty());

    // Opening a pipe that has no writer normally blocks the reader, so a missing check could hang
    // the test instead of failing it.
    const QString fifo = folder.filePath(QStringLiteral("pipe.md"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(QuickLookSupport::text(fifo, QuickLookSupport::thumbnailHeadBytes).error.isEmpty());
}

TEST_F(QuickLookSupportTest, HeadIsCutAtACharacterAndStillReadsAsUtf8)
{
    // The é takes bytes 10 and 11. A limit of 10 splits it, so the head is cut back to the nine
    // letters; a stray half would make the head invalid UTF-8. A limit of 11 takes it whole.
    const QByteArray head(9, 'a');
    const QString path = write(QStringLiteral("long.md"), head + "\xc3\xa9" + QByteArray(100, 'b'));
    const auto read = QuickLookSupport::text(path, 10);
    EXPECT_EQ(read.text, QString::fromLatin1(head));
    EXPECT_EQ(QuickLookSupport::text(path, 11).text, QString::fromLatin1(head) + QStringLiteral("é"));
}

TEST_F(QuickLookSupportTest, PreviewRefusesFilesOverTheCap)
{
    // The cap is inclusive: 64 bytes are refused at 63 and read in full at 64.
    const QString path = write(QStringLiteral("big.md"), QByteArray(64, 'a'));
    EXPECT_FALSE(QuickLookSupport::text(path, std::nullopt, 63).error.isEmpty());
    EXPECT_EQ(QuickLookSupport::text(path, std::nullopt, 64).text.size(), 64);
}

TEST_F(QuickLookSupportTest, ThemeFollowsTheSharedSettingsAndFallsBackWhenAKeyIsRemoved)
{
    const TypeKeys& keys = TypeKeys::screen();
    share({{QStringLiteral("appTheme"), QStringLiteral("amber")}, {keys.baseSize, 26.0}});
    auto settings = QuickLookSupport::adoptedSettings();
    TypeSettings large = keys.defaults;
    large.baseSize = 26;
    // A named theme such as amber gives the same colours whichever appearance is asked for.
    for (const bool dark : {false, true}) {
        const MarkdownTheme theme = QuickLookSupport::theme(dark, *settings);
        EXPECT_EQ(theme.backgroundColor, MarkdownTheme::make(keys.defaults, ColorTheme::amber()).backgroundColor);
        EXPECT_EQ(theme.bodyFont, large.bodyFont());
    }

    // This share leaves out the base size, so the font returns to the default, while auto lets the
    // appearance choose between dark and light.
    share({{QStringLiteral("appTheme"), QStringLiteral("auto")}});
    settings = QuickLookSupport::adoptedSettings();
    const MarkdownTheme dark = QuickLookSupport::theme(true, *settings);
    EXPECT_EQ(dark.backgroundColor, MarkdownTheme::make(keys.defaults, ColorTheme::dark()).backgroundColor);
    EXPECT_EQ(dark.bodyFont, keys.defaults.bodyFont());
    EXPECT_EQ(QuickLookSupport::theme(false, *settings).backgroundColor,
        MarkdownTheme::make(keys.defaults, ColorTheme::light()).backgroundColor);
}

TEST_F(QuickLookSupportTest, AdoptingNeverWritesTheSuite)
{
    // The content is not valid JSON, so any rewrite of the suite would change these bytes.
    const QString suite = write(QStringLiteral("settings/") + LookSettings::suiteName + QStringLiteral(".json"), "{ damaged");
    const auto settings = QuickLookSupport::adoptedSettings();
    settings->setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    EXPECT_TRUE(QFileInfo::exists(suite));
    // A count of one also rules out a backup or second settings file left beside the suite.
    EXPECT_EQ(QDir(QFileInfo(suite).absolutePath()).entryList(QDir::Files).size(), 1);
    QFile file(suite);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ damaged"));
}

TEST_F(QuickLookSupportTest, ScreenplaysAreKnownByTheirExtensionInAnyCase)
{
    // The test creates none of these files; the name alone decides.
    EXPECT_TRUE(QuickLookSupport::isScreenplay(QStringLiteral("/a/Script.FOUNTAIN")));
    EXPECT_TRUE(QuickLookSupport::isScreenplay(QStringLiteral("b.fountain")));
    EXPECT_FALSE(QuickLookSupport::isScreenplay(QStringLiteral("c.md")));
}

} // namespace
} // namespace bw
