/*
 * Exercises AttributedText as a string whose characters carry attributes stored in runs. Most
 * tests start from a plain coloured string, change it through ranges given as location and length,
 * and compare the runs that come back with a written-out list. Because those lists are compared
 * exactly, they also check that neighbouring runs with equal attributes are joined. The last test
 * replaces the fixed lists with a vector holding one attribute set per character and runs the same
 * random operations on both.
 */
#include "platform/AttributedText.h"

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

// Sets the foreground alone and leaves the other attributes unset, so adding the result to text
// keeps any kerning already there.
TextAttributes colour(Qt::GlobalColor c)
{
    TextAttributes a;
    a.foregroundColor = QColor(c);
    return a;
}

TextAttributes kern(qreal amount)
{
    TextAttributes a;
    a.kern = amount;
    return a;
}

struct StyledRun {
    TextRange range;
    TextAttributes attributes;
    friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

// Flattens the whole text into a list, in the order the runs are reported, so one comparison
// covers run boundaries and attributes together.
std::vector<StyledRun> runsOf(const AttributedText& text)
{
    std::vector<StyledRun> runs;
    text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& a, TextRange r) { runs.push_back({r, a}); });
    return runs;
}

TEST(AttributedText, AddSetAndRemoveSplitAndMergeRuns)
{
    AttributedText text(QStringLiteral("abcdefghij"), colour(Qt::black));
    // Covers characters 2 to 4, so the single run of ten splits into lengths 2, 3 and 5.
    text.addAttributes(kern(2), {2, 3});
    TextAttributes blackKerned = colour(Qt::black);
    blackKerned.kern = 2;
    EXPECT_EQ(runsOf(text),
        (std::vector<StyledRun>{{{0, 2}, colour(Qt::black)}, {{2, 3}, blackKerned}, {{5, 5}, colour(Qt::black)}}));

    // Adding the same value next to a run grows it instead of making a new one.
    text.addAttributes(kern(2), {5, 2});
    TextRange effective;
    // Characters 5 and 6 now match the run at 2 to 4. Asking at 6 must give the whole joined run,
    // location 2 and length 5, not just the part added last.
    EXPECT_EQ(text.attributesAt(6, &effective), blackKerned);
    EXPECT_EQ(effective, (TextRange{2, 5}));

    // Adding keeps other attributes; setting replaces them all.
    text.addAttributes(colour(Qt::red), {3, 1});
    EXPECT_EQ(text.attributesAt(3).kern, 2);
    text.setAttributes(colour(Qt::blue), {3, 1});
    EXPECT_FALSE(text.attributesAt(3).kern.has_value());

    // Without kerning, the blue character 3 still separates two black runs. Only once it is black
    // again can all ten characters become one run.
    text.removeAttribute(TextAttribute::kern, {0, 10});
    text.setAttributes(colour(Qt::black), {3, 1});
    EXPECT_EQ(runsOf(text), (std::vector<StyledRun>{{{0, 10}, colour(Qt::black)}}));
}

TEST(AttributedText, EnumeratesOneKeyAcrossRunsThatDifferElsewhere)
{
    AttributedText text(QStringLiteral("0123456789"), colour(Qt::black));
    text.addAttributes(kern(1), {0, 4});
    text.addAttributes(colour(Qt::red), {2, 6});
    std::vector<std::pair<TextRange, std::optional<qreal>>> kerns;
    // The range covers characters 1 to 8. Colour changes at 2 and 8, but kerning changes only at
    // 4, so the callback must run twice: for 1 to 3 with kerning 1, and for 4 to 8 with none. Only
    // the kerning is read from the attributes, since the colour can differ within a reported
    // range.
    text.enumerateAttribute(TextAttribute::kern, {1, 8}, [&](const TextAttributes& a, TextRange r) {
        kerns.push_back({r, a.kern});
    });
    EXPECT_EQ(kerns, (std::vector<std::pair<TextRange, std::optional<qreal>>>{{{1, 3}, 1.0}, {{4, 5}, std::nullopt}}));
}

TEST(AttributedText, NewCharactersTakeTheAttributesTheyReplaceOrFollow)
{
    struct Case {
        TextRange range;
        QString replacement;
        QString expectedString;
        // The one red range expected after the edit; a length of zero means no red is left.
        TextRange redAfter;
    };
    // "abcdef" with "cd" red.
    const Case cases[] = {
        {{0, 0}, QStringLiteral("XY"), QStringLiteral("XYabcdef"), {4, 2}}, // at the start: from the first character
        {{2, 0}, QStringLiteral("XY"), QStringLiteral("abXYcdef"), {4, 2}}, // after black "b"
        {{4, 0}, QStringLiteral("XY"), QStringLiteral("abcdXYef"), {2, 4}}, // after red "d"
        {{3, 2}, QStringLiteral("XYZ"), QStringLiteral("abcXYZf"), {2, 4}}, // over red "d" and black "e"
        {{1, 2}, QString(), QStringLiteral("adef"), {1, 1}}, // deletion
        {{0, 6}, QStringLiteral("new"), QStringLiteral("new"), {0, 0}}, // everything, from black "a"
    };
    for (const Case& c : cases) {
        AttributedText text(QStringLiteral("abcdef"), colour(Qt::black));
        text.addAttributes(colour(Qt::red), {2, 2});
        text.replaceCharacters(c.range, c.replacement);
        EXPECT_EQ(text.string(), c.expectedString);
        // Collects every red run, so inserted red text that failed to join its red neighbour would
        // show up as an extra range.
        std::vector<TextRange> red;
        text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
            if (a.foregroundColor == QColor(Qt::red))
                red.push_back(r);
        });
        EXPECT_EQ(red, c.redAfter.isEmpty() ? std::vector<TextRange>{} : std::vector<TextRange>{c.redAfter})
            << c.range.location << "," << c.range.length;
    }
}

TEST(AttributedText, EmptyTextGainsCharactersAndSubstringsKeepRuns)
{
    AttributedText text;
    // Position 0 is accepted in a text without characters and gives empty attributes.
    EXPECT_TRUE(text.attributesAt(0).isEmpty());
    text.replaceCharacters({0, 0}, QStringLiteral("hello"));
    text.addAttributes(kern(3), {1, 2});

    AttributedText inserted(QStringLiteral("--"), colour(Qt::green));
    // Inserting at the end with attributed text keeps the green it brings along, where a plain
    // string would take the attributes of the "o" before it.
    text.replaceCharacters({5, 0}, inserted);
    EXPECT_EQ(text.string(), QStringLiteral("hello--"));
    EXPECT_EQ(text.attributesAt(6).foregroundColor, QColor(Qt::green));

    // Takes characters 2 to 5. Kerning covered 1 and 2, so just the first "l" has it here, and the
    // ranges in the part count from its own start.
    const AttributedText part = text.attributedSubstring({2, 4});
    EXPECT_EQ(part.string(), QStringLiteral("llo-"));
    EXPECT_EQ(runsOf(part), (std::vector<StyledRun>{{{0, 1}, kern(3)}, {{1, 2}, {}}, {{3, 1}, colour(Qt::green)}}));
}

TEST(AttributedText, AccumulatesEditsUntilTaken)
{
    AttributedText text(QStringLiteral("0123456789"));
    // Building the text does not count as an edit.
    EXPECT_FALSE(text.takeEdit());
    text.addAttributes(kern(1), {6, 2});
    text.replaceCharacters({1, 2}, QStringLiteral("abcd")); // attributes now at 8..10
    // The replacement covers 1 to 4 in the new text, and its two extra characters push the kerned
    // pair from 6 to 8. The combined range therefore runs from 1 up to 10, a length of 9, with a
    // length change of 4 - 2 = 2.
    const auto edit = text.takeEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(*edit, (AttributedText::Edit{{1, 9}, 2, true}));
    EXPECT_FALSE(text.takeEdit());

    // A deletion leaves an empty place at 2. Joined with the attribute change at 0, it gives
    // location 0 and length 2, while the length change is -6.
    text.replaceCharacters({2, 6}, QString());
    text.addAttributes(kern(2), {0, 1});
    EXPECT_EQ(*text.takeEdit(), (AttributedText::Edit{{0, 2}, -6, true}));
}

// Random operations checked against a plain array of attributes per character.
TEST(AttributedText, MatchesAPerCharacterModel)
{
    // The fixed seed repeats the same operations in every run, so a step number in a failure
    // message can be reproduced.
    std::mt19937 random(7);
    // Gives 0 to n - 1 and needs n above zero; the unsigned arithmetic keeps the remainder from
    // being negative.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const TextAttributes palette[] = {colour(Qt::black), colour(Qt::red), kern(1), kern(2), {}};

    AttributedText text(QString(40, QLatin1Char('x')), palette[0]);
    std::vector<TextAttributes> model(40, palette[0]);
    for (int step = 0; step < 2000; ++step) {
        const int length = int(model.size());
        // The start may equal the length and the range may be empty, so edits at the very end and
        // edits that cover nothing are tried too.
        const int start = pick(length + 1);
        const TextRange range{start, pick(length - start + 1)};
        const TextAttributes& value = palette[pick(5)];
        switch (pick(4)) {
        case 0:
            text.setAttributes(value, range);
            std::fill(model.begin() + start, model.begin() + range.max(), value);
            break;
        case 1:
            text.addAttributes(value, range);
            for (qsizetype i = start; i < range.max(); ++i)
                model[i].merge(value);
            break;
        case 2:
            text.removeAttribute(TextAttribute::kern, range);
            for (qsizetype i = start; i < range.max(); ++i)
                model[i].kern.reset();
            break;
        case 3: {
            // Nothing is inserted once the text is longer than 60, so it stays at 63 characters or
            // fewer.
            const int inserted = length > 60 ? 0 : pick(4);
            // New characters copy the first one replaced, or for a pure insertion the one before
            // it, or the first character at position 0. Empty text gives empty attributes. This is
            // a copy taken before the erase, which may remove the character it came from.
            TextAttributes source;
            if (length > 0)
                source = model[range.length > 0 || start == 0 ? std::min(start, length - 1) : start - 1];
            text.replaceCharacters(range, QString(inserted, QLatin1Char('y')));
            model.erase(model.begin() + start, model.begin() + range.max());
            model.insert(model.begin() + start, inserted, source);
            break;
        }
        }
        ASSERT_EQ(text.length(), qsizetype(model.size()));
        const TextAttributes* previous = nullptr;
        for (const StyledRun& run : runsOf(text)) {
            // Agreement per character is not enough: two adjacent runs with equal attributes
            // should have been stored as one.
            ASSERT_FALSE(previous && *previous == run.attributes) << "equal neighbours at step " << step;
            for (qsizetype i = run.range.location; i < run.range.max(); ++i)
                ASSERT_EQ(run.attributes, model[i]) << "index " << i << " at step " << step;
            previous = &text.attributesAt(run.range.location);
        }
    }
}

} // namespace
} // namespace bw
