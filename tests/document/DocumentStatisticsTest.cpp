/*
 * Checks character and word counts in three steps: on short texts with known numbers, on the
 * summary line built from them, and on one very long random text. The long text is also counted
 * through the separate counting functions and through the running counter, so that several routes
 * to the same numbers have to agree. The summary test changes the process-wide default locale and
 * puts it back before it ends.
 */
#include "document/DocumentStatistics.h"

#include "document/RunningStatistics.h"
#include "text/ComposedCharacters.h"

#include "support/DocumentTestSupport.h"

#include <QLocale>
#include <QStringList>

#include <random>

using namespace bw;

TEST(DocumentStatistics, CountsComposedCharactersAndWords)
{
    const struct {
        const char* text;
        qsizetype characters;
        // Words are parted by white space alone, a no-break space and U+2028 included. A lone
        // hyphen therefore counts, which gives "a - b" three words, while CR LF is one character,
        // which gives "a\r\nb" three characters.
        qsizetype words;
    } cases[] = {
        {"", 0, 0},
        {"a", 1, 1},
        {"  two words \n", 13, 2},
        // A flag, a family joined by zero-width joiners, a letter with a combining accent.
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1, 1},
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1, 1},
        {"cafe\xCC\x81", 4, 1},
        {"a\nb", 3, 2},
        {"a\tb", 3, 2},
        {"a\xC2\xA0"
         "b",
            3, 2},
        {"a\xE2\x80\xA8"
         "b",
            3, 2},
        {"a\r\nb", 3, 2},
        {"a - b", 5, 3},
    };
    for (const auto& c : cases) {
        const DocumentStatistics statistics(QString::fromUtf8(c.text));
        EXPECT_EQ(statistics.characters, c.characters) << c.text;
        EXPECT_EQ(statistics.words, c.words) << c.text;
    }
}

TEST(DocumentStatistics, SummarisesWithSingularsAndLocaleGrouping)
{
    // A default-constructed QLocale takes the current default, so this keeps the setting that the
    // last line restores for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DocumentStatistics(QString()).summary(), QStringLiteral("0 Characters, 0 Words"));
    EXPECT_EQ(DocumentStatistics(QStringLiteral("a")).summary(), QStringLiteral("1 Character, 1 Word"));
    EXPECT_EQ(DocumentStatistics(QString(12345, u'x')).summary(), QStringLiteral("12,345 Characters, 1 Word"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 1000 letters, a space and one more letter make 1002 characters, just enough to need the
    // German grouping point.
    EXPECT_EQ(DocumentStatistics(QString(1000, u'x') + QStringLiteral(" y")).summary(),
        QStringLiteral("1.002 Characters, 2 Words"));
    QLocale::setDefault(previous);
}

// A long text is counted in pieces side by side, cut after line feeds: clusters that join across
// lines (CR LF), words and everything else come out as one count over the whole text gives them.
TEST(DocumentStatistics, ALongTextCountsAsOneCountOverItAll)
{
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"),
        QStringLiteral("\r\n"), QStringLiteral("\u2028"), QStringLiteral("\u0301"), QStringLiteral("\u200d"),
        QStringLiteral("👩"), QStringLiteral("🇫"), QStringLiteral("字"), QStringLiteral("word")};
    std::mt19937 random(2026);
    QString text;
    // QString sizes are UTF-16 units, so the text reaches at least 1,228,800 of them; a piece such
    // as an emoji adds two.
    while (text.size() < 1200 * 1024)
        text += pieces[qsizetype(random() % quint32(pieces.size()))];
    const qsizetype characters = ComposedCharacters::count(text);
    const qsizetype words = DocumentStatistics::wordsIn(text);
    const DocumentStatistics counted(text);
    EXPECT_EQ(counted.characters, characters);
    EXPECT_EQ(counted.words, words);
    EXPECT_EQ(RunningStatistics(text).whole(), counted);
}
