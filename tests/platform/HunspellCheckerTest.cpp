/*
 * Exercises spell checking against a small fixture dictionary: which words are marked, where their
 * ranges lie, what is suggested, and how ignored and learned words change the result. Ranges count
 * UTF-16 units, so they can be cut straight out of the QString for comparison. Ignoring is tied to
 * a document token, whereas learning goes to a word list file that a later checker on the same
 * path reads. The last tests cover choosing a dictionary from folders and what happens when none
 * can be used.
 */
#include "platform/HunspellChecker.h"

#include "support/TestOutput.h"
#include "support/RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

// The name picks an .aff and .dic pair from the fixtures, so another pair such as "broken" can
// stand in for the usual one.
HunspellChecker::Dictionary fixture(const QString& name = QStringLiteral("test"))
{
    return {name, test::fixturePath(QStringLiteral("spelling/%1.aff").arg(name)),
        test::fixturePath(QStringLiteral("spelling/%1.dic").arg(name))};
}

// Turns ranges into the text they cover, so that a failure shows words instead of numbers.
// Positions are lost on the way, so tests that care about offsets compare the ranges as well.
QStringList words(const QString& text, const std::vector<TextRange>& ranges)
{
    QStringList result;
    for (const TextRange r : ranges)
        result << text.mid(r.location, r.length);
    return result;
}

struct Checker : ::testing::Test {
    // Each test gets a folder of its own, so a word learned in one cannot reach another. It is
    // declared before the checker because wordList() reads it while the checker is being
    // constructed.
    QTemporaryDir config;
    QString wordList() const { return config.filePath(QStringLiteral("learned-words.txt")); }
    HunspellChecker checker{fixture(), wordList()};
    const SpellChecker::Document document = SpellChecker::newDocument();
};

TEST_F(Checker, MarksMisspelledWordsInUtf16NextToEmojiAndAccents)
{
    // The emoji are two UTF-16 units each; "café" is in the dictionary only with its accent.
    const QString text = QStringLiteral("café 😀teh coffee😀 cafe, 🚀xyzzy\nthe dog");
    const auto ranges = checker.misspelledRanges(text, {0, text.size()}, document);
    EXPECT_EQ(words(text, ranges), (QStringList{"teh", "cafe", "xyzzy"}));
    ASSERT_EQ(ranges.size(), 3u);
    // "café " takes five units and the emoji two, so "teh" starts at 7; counting code points would
    // give 6.
    EXPECT_EQ(ranges[0], (TextRange{7, 3}));
    EXPECT_EQ(ranges[2], (TextRange{text.indexOf(QStringLiteral("xyzzy")), 5}));
}

TEST_F(Checker, AcceptsCurlyApostrophesAndSkipsTokensWithoutLetters)
{
    // Holds both the curly and the straight apostrophe, since text may contain either, and numbers
    // with a point or a comma inside.
    const QString text = QStringLiteral("don’t can't write 42 3.14 1,000 — … “the” #2");
    EXPECT_TRUE(checker.misspelledRanges(text, {0, text.size()}, document).empty());
}

// The Unicode word rules join underscores to the letters beside them: a word in underscore
// emphasis is still the word.
TEST_F(Checker, MarksAWordInUnderscoreEmphasisWithoutItsUnderscores)
{
    const QString text = QStringLiteral("_teh_ and __xyzzy__ and *teh* and the_dog _the_");
    const auto ranges = checker.misspelledRanges(text, {0, text.size()}, document);
    // Only the outer underscores are dropped. "the_dog" stays one word and is marked whole,
    // although "the" and "dog" are each accepted on their own.
    EXPECT_EQ(words(text, ranges), (QStringList{"teh", "xyzzy", "teh", "the_dog"}));
    ASSERT_FALSE(ranges.empty());
    // The range starts after the opening underscore, so replacing it would leave the emphasis in
    // place.
    EXPECT_EQ(ranges[0], (TextRange{1, 3}));
}

TEST_F(Checker, ARangeStartingInsideAWordLeavesThatWordOut)
{
    const QString text = QStringLiteral("xyzzy plugh");
    // The range begins at the "zzy" of the first word. That remainder must not be judged as if it
    // were a word of its own.
    EXPECT_EQ(words(text, checker.misspelledRanges(text, {2, text.size() - 2}, document)), QStringList{"plugh"});
    EXPECT_EQ(checker.firstMisspelled(text, {2, text.size() - 2}, document), (TextRange{6, 5}));
    // The predicate returns true for words to pass over: it rejects the one at 0, and the search
    // goes on to the one at 6.
    EXPECT_EQ(checker.firstMisspelled(text, {0, text.size()}, document, [](TextRange w) { return w.location == 0; }),
        (TextRange{6, 5}));
}

TEST_F(Checker, OffersTheForTeh)
{
    EXPECT_TRUE(checker.suggestions(QStringLiteral("teh")).contains(QStringLiteral("the")));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("cafe")).contains(QStringLiteral("café")));
}

TEST_F(Checker, IgnoresForOneDocumentAndLearnsForGood)
{
    const QString text = QStringLiteral("xyzzy plugh");
    // Both documents go through the same checker with the same text, so any difference between
    // them comes from the ignored words alone.
    const SpellChecker::Document other = SpellChecker::newDocument();
    checker.ignore(QStringLiteral("xyzzy"), document);
    EXPECT_EQ(words(text, checker.misspelledRanges(text, {0, text.size()}, document)), QStringList{"plugh"});
    EXPECT_EQ(words(text, checker.misspelledRanges(text, {0, text.size()}, other)), (QStringList{"xyzzy", "plugh"}));
    // Forgetting drops what was ignored for this document, and both words are marked again.
    checker.forget(document);
    EXPECT_EQ(words(text, checker.misspelledRanges(text, {0, text.size()}, document)).size(), 2);

    // Learning names no document, so the word is accepted in the other one too.
    checker.learn(QStringLiteral("plugh"));
    EXPECT_EQ(words(text, checker.misspelledRanges(text, {0, text.size()}, other)), QStringList{"xyzzy"});
    // The next run reads the list back.
    const HunspellChecker later(fixture(), wordList());
    EXPECT_EQ(words(text, later.misspelledRanges(text, {0, text.size()}, other)), QStringList{"xyzzy"});
}

TEST(HunspellDictionary, WithoutAUsableDictionaryNothingIsChecked)
{
    QTemporaryDir config;
    // Covers both no dictionary at all and one that is named but cannot be used. Either way
    // nothing is marked, rather than every word.
    for (const auto& dictionary : {std::optional<HunspellChecker::Dictionary>{}, std::optional(fixture("broken"))}) {
        const HunspellChecker checker(dictionary, config.filePath(QStringLiteral("words.txt")));
        EXPECT_FALSE(checker.isAvailable());
        EXPECT_TRUE(checker.misspelledRanges(QStringLiteral("xyzzy"), {0, 5}, 1).empty());
        EXPECT_FALSE(checker.firstMisspelled(QStringLiteral("xyzzy"), {0, 5}, 1));
    }
}

TEST(HunspellDictionary, FindsTheLocaleThenItsLanguageThenEnglish)
{
    QTemporaryDir folder;
    // The same fixture is copied under each name, so only the file names can decide which one is
    // found.
    for (const QString& name : {QStringLiteral("en_US"), QStringLiteral("de_AT"), QStringLiteral("de_CH")})
        for (const QString& ext : {QStringLiteral(".aff"), QStringLiteral(".dic")})
            ASSERT_TRUE(
                QFile::copy(test::fixturePath(QStringLiteral("spelling/test") + ext), folder.filePath(name + ext)));
    const struct {
        const char* locale;
        // An exact match comes first. "de_DE" is absent and falls to a dictionary of its language,
        // here "de_AT" although "de_CH" is there too; a language without one, and the "C" locale,
        // get English.
        const char* found;
    } cases[] = {{"de_CH", "de_CH"}, {"de_DE", "de_AT"}, {"fr_FR", "en_US"}, {"C", "en_US"}};
    for (const auto& c : cases) {
        const auto dictionary = HunspellChecker::find({folder.path()}, QString::fromLatin1(c.locale));
        ASSERT_TRUE(dictionary) << c.locale;
        EXPECT_EQ(dictionary->name, QString::fromLatin1(c.found)) << c.locale;
        EXPECT_EQ(dictionary->words, folder.filePath(QString::fromLatin1(c.found) + ".dic"));
    }
    EXPECT_FALSE(
        HunspellChecker::find({QDir(folder.path()).filePath(QStringLiteral("none"))}, QStringLiteral("en_US")));
}

TEST(HunspellDictionary, InstalledEnglishMarksOnlyTheMisspelledWord)
{
    const auto dictionary = HunspellChecker::find(HunspellChecker::systemFolders(), QStringLiteral("en_US"));
    // By the language fallback tested above, a machine with only another English dictionary would
    // still get a result, so the name is checked as well.
    BW_REQUIRE(dictionary && dictionary->name == QStringLiteral("en_US"), "hunspell-en-us");
    QTemporaryDir config;
    const HunspellChecker checker(dictionary, config.filePath(QStringLiteral("words.txt")));
    const QString text = QStringLiteral("The quick brwn fox");
    // "The quick " is ten units long, which puts the four letters of "brwn" at 10.
    EXPECT_EQ(checker.misspelledRanges(text, {0, text.size()}, 1), (std::vector<TextRange>{{10, 4}}));
}

} // namespace
} // namespace bw
