#include "document/DocumentStatistics.h"

#include "support/DocumentTestSupport.h"

#include <QLocale>

using namespace bw;

TEST(DocumentStatistics, CountsComposedCharactersAndWords)
{
    const struct {
        const char* text;
        qsizetype characters;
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
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DocumentStatistics(QString()).summary(), QStringLiteral("0 Characters, 0 Words"));
    EXPECT_EQ(DocumentStatistics(QStringLiteral("a")).summary(), QStringLiteral("1 Character, 1 Word"));
    EXPECT_EQ(DocumentStatistics(QString(12345, u'x')).summary(), QStringLiteral("12,345 Characters, 1 Word"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DocumentStatistics(QString(1000, u'x') + QStringLiteral(" y")).summary(),
        QStringLiteral("1.002 Characters, 2 Words"));
    QLocale::setDefault(previous);
}
