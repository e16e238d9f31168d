/*
 * Checks the two-way mapping between Markdown source and the text shown once markers are hidden
 * and formulas are drawn as single objects, and the search that runs over the shown text. Small
 * hand-written maps pin exact offsets, while random texts are compared with Qt's own search and
 * styled fixtures are checked for general properties. Ranges come in two coordinate systems:
 * matches and visible() give displayed units, source() and sources() give source units. An
 * expected value is therefore meaningless until it is clear which side it belongs to.
 */
#include "EditorTestSupport.h"
#include "corpus/MarkdownCorpus.h"
#include "editor/find/VisibleText.h"
#include "editor/find/VisibleTextFinderClient.h"
#include "editor/view/MarkdownTextView.h"
#include "support/StandaloneEngine.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <random>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The Unicode object replacement character, one UTF-16 unit, which the displayed string holds in
// place of each drawn atom.
constexpr QChar object(0xFFFC);

// Styled with the caret in a last paragraph of its own, so the markup of the text is hidden.
VisibleText styledVisibleText(test::TestStyler& styler, const QString& text)
{
    // The tail is appended, never prepended, so source offsets in the result are the same as
    // offsets in the bare text. The displayed string does end in the tail, which is why callers
    // compare with startsWith rather than for equality.
    const QString withTail = text + QStringLiteral("\n\ntail");
    return VisibleText(test::styledEngine(styler, withTail, withTail.size())->hiddenMarkdown());
}

TEST(VisibleText, HiddenMarkersMapBackToTheSource)
{
    test::TestStyler styler;
    const VisibleText visible = styledVisibleText(styler, QStringLiteral("**bold** text"));
    ASSERT_TRUE(visible.string.startsWith(QStringLiteral("bold text")));
    const auto bold = visible.matches(QStringLiteral("BOLD"), Qt::CaseInsensitive);
    ASSERT_EQ(bold.size(), 1u);
    // Displayed offset 0 is source offset 2, because the opening "**" takes source units 0 and 1.
    EXPECT_EQ(visible.source(bold[0]), (TextRange{2, 4}));
    EXPECT_TRUE(visible.matches(QStringLiteral("BOLD"), Qt::CaseSensitive).empty());
    const auto phrase = visible.matches(QStringLiteral("bold text"), Qt::CaseSensitive);
    ASSERT_EQ(phrase.size(), 1u);
    // Nine displayed units become eleven in the source: the match runs from 2 to 13 and takes in
    // the closing "**" at 6 and 7. The opening pair lies before the first matched unit and stays
    // out.
    EXPECT_EQ(visible.source(phrase[0]), (TextRange{2, 11}));
}

TEST(VisibleText, Maps)
{
    // "a $x^2$ b" with the formula drawn as one object, and "**bold** x" with its markers hidden.
    const VisibleText formula(QStringLiteral("a $x^2$ b"), {}, {{2, 5}});
    // The displayed string is "bold x", six units, whose source offsets are 2, 3, 4, 5, 8 and 9.
    // For example, displayed {3, 3} starts at the "d" at 5 and ends after the "x" at 10, giving
    // {5, 5}.
    const VisibleText hidden(QStringLiteral("**bold** x"), {{0, 2}, {6, 2}}, {});
    const VisibleText empty(QString(), {}, {});
    EXPECT_EQ(formula.string, QStringLiteral("a ") + object + QStringLiteral(" b"));
    // When toSource is set, from is in displayed units and expected in source units; otherwise it
    // is the other way round. The text is held by reference, so the three maps above have to
    // outlive the table.
    struct Case {
        const char* name;
        const VisibleText& text;
        bool toSource;
        TextRange from;
        TextRange expected;
    } cases[]{
        {"selecting the object selects the whole formula", formula, true, {2, 1}, {2, 5}},
        {"a range ending on the object takes all of it", formula, true, {0, 3}, {0, 7}},
        {"part of a formula leaves the object out", formula, false, {0, 4}, {0, 2}},
        {"a range inside a formula is empty after it", formula, false, {3, 2}, {3, 0}},
        {"the whole formula gives the object", formula, false, {2, 5}, {2, 1}},
        {"inside opening markers: empty at the next unit", hidden, false, {0, 2}, {0, 0}},
        {"inside closing markers: empty at the next unit", hidden, false, {6, 2}, {4, 0}},
        {"a displayed range over markers takes them in", hidden, true, {3, 3}, {5, 5}},
        {"a displayed end past the text stops at its end", hidden, true, {4, 9}, {8, 2}},
        {"a displayed location past the text", hidden, true, {20, 0}, {10, 0}},
        {"empty text to source", empty, true, {3, 4}, {0, 0}},
        {"empty text to visible", empty, false, {3, 4}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.toSource ? c.text.source(c.from) : c.text.visible(c.from), c.expected) << c.name;
}

TEST(VisibleText, ObjectsAreNeverMatchedInto)
{
    // The source has an "x" at 0, 3 and 6, but the one at 3 lies in the formula and is replaced by
    // the object. The displayed string has five units, so the second match is displayed offset 4
    // and source offset 6.
    const VisibleText text(QStringLiteral("x $x$ x"), {}, {{2, 3}});
    const auto matches = text.matches(QStringLiteral("x"), Qt::CaseSensitive);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(text.source(matches[1]), (TextRange{6, 1}));
    // The displayed string does contain this character, so a plain search would find it; matches
    // has to refuse any needle that touches an object.
    EXPECT_TRUE(text.matches(QString(object), Qt::CaseSensitive).empty());
    EXPECT_TRUE(text.matches(QStringLiteral(" ") + object, Qt::CaseSensitive).empty());
}

TEST(VisibleText, OverlappingSpansAreConsumedOnce)
{
    // Each source unit belongs to at most one span. In the first case the run takes 0 to 4, so the
    // atom {2, 4} keeps just 4 to 6 and its object starts at 4 instead of 2. In the third, the run
    // takes 2 and 3 and leaves the atom the single unit at 4.
    struct Case {
        const char* name;
        std::vector<TextRange> runs;
        std::vector<TextRange> atoms;
        QString string;
        std::vector<qint32> starts;
        std::vector<qint32> ends;
    } cases[]{
        {"an atom reaching past a run starts where the run ends", {{0, 4}}, {{2, 4}}, QString(object) + "gh", {4, 6, 7},
            {6, 7, 8}},
        {"an atom inside a run is gone", {{0, 6}}, {{2, 2}}, "gh", {6, 7}, {7, 8}},
        {"a run and an atom at one place: the run first", {{2, 2}}, {{2, 3}}, "ab" + QString(object) + "fgh",
            {0, 1, 4, 5, 6, 7}, {1, 2, 5, 6, 7, 8}},
        {"spans past the text's end are cut", {{6, 9}}, {}, "abcdef", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const VisibleText text(QStringLiteral("abcdefgh"), c.runs, c.atoms);
        EXPECT_EQ(text.string, c.string) << c.name;
        // This has to stop the test on a mismatch, since the loop below indexes the expected
        // offsets by position in the displayed string.
        ASSERT_EQ(text.string.size(), qsizetype(c.starts.size())) << c.name;
        for (qsizetype k = 0; k < text.string.size(); ++k) {
            EXPECT_EQ(text.start(k), c.starts[size_t(k)]) << c.name << " at " << k;
            EXPECT_EQ(text.end(k), c.ends[size_t(k)]) << c.name << " at " << k;
        }
    }
}

TEST(VisibleText, WithoutAMapTheRawTextIsSearched)
{
    // The text goes into the view without passing through the styler, so displayed and source
    // offsets coincide: the markers stay in the searched string and the selection comes back
    // unchanged.
    test::StandaloneEngine standalone;
    MarkdownTextView view(standalone.engine);
    view.replaceAllText(QStringLiteral("**bold** text"));
    VisibleTextFinderClient client(&view);
    EXPECT_EQ(client.visibleText().string, QStringLiteral("**bold** text"));
    view.setSelectedRange({2, 4});
    EXPECT_EQ(client.firstSelectedRange(), (TextRange{2, 4}));
}

// What the source range stands for, read from the source with the hidden runs left out.
QString shownSource(const HiddenMarkdown& map, TextRange range)
{
    // This rebuilds the shown text without using VisibleText, so the two can be compared. Atoms
    // are ignored and their source is written out in full, so the result is valid only for ranges
    // that show no object. The range must lie within the map's text, as each offset indexes it
    // directly.
    QString shown;
    for (qsizetype i = range.location; i < range.max(); ++i) {
        const bool hidden = std::any_of(map.runs.begin(), map.runs.end(), [&](TextRange run) { return run.contains(i); });
        if (!hidden)
            shown += map.text[i];
    }
    return shown;
}

void checkProperties(const HiddenMarkdown& map, const QString& name)
{
    // A failed assertion here returns from this helper alone, so the calling test carries on with
    // its next document. The name in each message tells which one failed.
    const VisibleText visible(map);
    const qsizetype n = visible.string.size();
    // Starts must rise strictly, since two displayed units can't begin at the same source unit.
    // Ends are merely required not to fall. An empty string skips both this loop and the sampling
    // below.
    for (qsizetype k = 1; k < n; ++k) {
        ASSERT_LT(visible.start(k - 1), visible.start(k)) << name.toStdString() << " at " << k;
        ASSERT_LE(visible.end(k - 1), visible.end(k)) << name.toStdString() << " at " << k;
    }
    // Long documents are sampled to keep the run time down: 60,000 displayed units give a step of
    // 150 and 400 starting points. Below 800 units the step is 1 and every start is tried.
    const qsizetype step = std::max<qsizetype>(1, n / 400);
    for (qsizetype k = 0; k < n; k += step) {
        for (const qsizetype length : {1, 2, 9, 60}) {
            // Near the end the longer lengths would run past the text, so they are cut first;
            // otherwise the round trip could not return the same range.
            const TextRange displayed = TextRange{k, length}.clampedTo(n);
            const TextRange source = visible.source(displayed);
            // Going to the source may pick up hidden markers inside the range, and coming back has
            // to drop them again.
            ASSERT_EQ(visible.visible(source), displayed) << name.toStdString() << " at " << k << "+" << length;
            const QString shown = visible.string.mid(displayed.location, displayed.length);
            if (!shown.contains(object)) {
                ASSERT_EQ(shownSource(map, source), shown) << name.toStdString() << " at " << k << "+" << length;
            }
        }
    }
}

// Both samples hide a pipe between two shown words, but just one of them is a cell border. In the
// row, "the" would take the "t" at source 4 and the "h" at 8, across the hidden " | ". The
// expected ranges are in displayed units.
TEST(VisibleText, NoMatchJoinsTwoTableCells)
{
    // "| but | here |" with its pipes hidden shows "but" and "here" in cells apart; the hidden
    // "[[page|" of a wiki link holds a pipe but joins words the writer reads as one phrase.
    const VisibleText row(QStringLiteral("| but | here |"), {{0, 2}, {5, 3}, {12, 2}}, {});
    const VisibleText link(QStringLiteral("see [[page|the label]]"), {{4, 7}, {20, 2}}, {});
    EXPECT_EQ(row.string, QStringLiteral("buthere"));
    struct Case {
        const char* name;
        const VisibleText& text;
        QString needle;
        std::vector<TextRange> expected;
    } cases[]{
        {"across the cells", row, QStringLiteral("the"), {}},
        {"the whole row", row, QStringLiteral("buthere"), {}},
        {"the first cell", row, QStringLiteral("but"), {{0, 3}}},
        {"a cell from its start", row, QStringLiteral("here"), {{3, 4}}},
        {"a match after one refused", row, QStringLiteral("e"), {{4, 1}, {6, 1}}},
        {"across a wiki link's hidden target", link, QStringLiteral("see the"), {{0, 7}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.matches(c.needle, Qt::CaseInsensitive), c.expected) << c.name;
}

// Units whose case folding Qt's search has to get right: ASCII beside the Kelvin sign and the long
// s (which fold to "k" and "s"), sharp s, final sigma, dotted and dotless i, an accent, a letter
// beyond the BMP in both cases, and lone surrogates.
const std::vector<QString> trickyUnits{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"),
    QStringLiteral("K"), QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("t"), QStringLiteral("T"),
    QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("I"), QStringLiteral(" "), QStringLiteral("\n"),
    QString(QChar(0x212A)), QString(QChar(0x017F)), QString(QChar(0x00DF)), QString(QChar(0x1E9E)),
    QString(QChar(0x03A3)), QString(QChar(0x03C3)), QString(QChar(0x03C2)), QString(QChar(0x0130)),
    QString(QChar(0x0131)), QString(QChar(0x00E9)), QString(QChar(0x0301)), QString::fromUcs4(U"\U00010400"),
    QString::fromUcs4(U"\U00010428"), QString(QChar(0xD801)), QString(QChar(0xDC00))};

// The result can be one unit longer than asked, because a letter beyond the BMP adds two units at
// once. A lone 0xD801 followed by a lone 0xDC00 also joins into a valid pair, the same letter as
// U+10400.
QString randomText(std::mt19937& random, qsizetype maxUnits)
{
    QString text;
    const qsizetype units = std::uniform_int_distribution<qsizetype>(0, maxUnits)(random);
    std::uniform_int_distribution<size_t> pick(0, trickyUnits.size() - 1);
    while (text.size() < units)
        text += trickyUnits[pick(random)];
    return text;
}

// A stretch of the text in another case, or a few units of its own.
QString randomNeedle(std::mt19937& random, const QString& text)
{
    // The needle must never be empty, because the reference search in the test below steps on by
    // its size and would not advance. This branch therefore adds one more unit to a text that may
    // be empty, and the empty check also keeps the range below from running to -1.
    if (text.isEmpty() || random() % 3 == 0)
        return randomText(random, 4) + trickyUnits[random() % trickyUnits.size()];
    const qsizetype from = std::uniform_int_distribution<qsizetype>(0, text.size() - 1)(random);
    // The cut is by UTF-16 unit, so it may split a surrogate pair and leave half of it in the
    // needle. Changing case can alter the length too: an upper-cased sharp s becomes "SS".
    const QString stretch = text.mid(from, std::uniform_int_distribution<qsizetype>(1, 5)(random));
    switch (random() % 3) {
    case 0:
        return stretch.toUpper();
    case 1:
        return stretch.toLower();
    default:
        return stretch;
    }
}

TEST(VisibleText, FindsWhatQtFindsAndMapsEveryMatchBack)
{
    // The fixed seed repeats the same sequence on each run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(20261215);
    for (int round = 0; round < 4000; ++round) {
        const QString text = randomText(random, round % 4 == 0 ? 200 : 40);
        std::vector<TextRange> hidden;
        // Runs are one or two units long and start at least three apart, so they come out sorted
        // and apart, with a shown unit between them. The bound keeps the last run inside the text.
        // None of the units is a pipe and no atoms are passed, so matches has no cell border or
        // object to refuse.
        for (qsizetype at = 0; at + 2 < text.size(); at += 3 + qsizetype(random() % 9))
            hidden.push_back({at, 1 + qsizetype(random() % 2)});
        const VisibleText visible(text, hidden, {});
        for (int n = 0; n < 4; ++n) {
            const QString needle = randomNeedle(random, visible.string);
            for (const Qt::CaseSensitivity sensitivity : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
                std::vector<TextRange> expected;
                // Matches must not overlap, so each search resumes after the previous hit: "aa" in
                // "aaa" is found once, at 0.
                for (qsizetype at = visible.string.indexOf(needle, 0, sensitivity); at >= 0;
                     at = visible.string.indexOf(needle, at + needle.size(), sensitivity))
                    expected.push_back({at, needle.size()});
                const std::vector<TextRange> found = visible.matches(needle, sensitivity);
                ASSERT_EQ(found, expected) << "round " << round << ": " << qPrintable(needle) << " in "
                                           << qPrintable(visible.string) << (sensitivity ? " with case" : "");
                std::vector<TextRange> oneByOne;
                for (const TextRange match : found)
                    oneByOne.push_back(visible.source(match));
                // Converting the whole list in one call has to agree with converting each match by
                // itself.
                ASSERT_EQ(visible.sources(found), oneByOne) << "round " << round;
            }
        }
    }
}

TEST(VisibleText, PropertiesOverFixturesAndCorpus)
{
    test::TestStyler styler;
    const QDir fixtures(test::fixturePath(QStringLiteral("styling")));
    const QStringList names = fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without this check a missing or empty fixture folder would let the test pass with nothing
    // checked.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(fixtures.filePath(name + QStringLiteral("/input.md")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // The caret's position affects which markup is hidden, so each text is mapped with the
        // caret at both ends.
        for (const qsizetype caret : {qsizetype(0), text.size()})
            checkProperties(test::styledEngine(styler, text, caret)->hiddenMarkdown(), name);
    }
    const QString corpus = MarkdownCorpus::generated(60'000);
    checkProperties(test::styledEngine(styler, corpus, 0)->hiddenMarkdown(), QStringLiteral("corpus"));
}

} // namespace
} // namespace bw
