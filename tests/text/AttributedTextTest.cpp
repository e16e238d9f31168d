#include "text/AttributedText.h"
#include "text/TextChangeReader.h"

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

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

std::vector<StyledRun> runsOf(const AttributedText& text)
{
    std::vector<StyledRun> runs;
    text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& a, TextRange r) { runs.push_back({r, a}); });
    return runs;
}

TEST(AttributedText, AddSetAndRemoveSplitAndMergeRuns)
{
    AttributedText text(QStringLiteral("abcdefghij"), colour(Qt::black));
    text.addAttributes(kern(2), {2, 3});
    TextAttributes blackKerned = colour(Qt::black);
    blackKerned.kern = 2;
    EXPECT_EQ(runsOf(text),
        (std::vector<StyledRun>{{{0, 2}, colour(Qt::black)}, {{2, 3}, blackKerned}, {{5, 5}, colour(Qt::black)}}));

    // Adding the same value next to a run grows it instead of making a new one.
    text.addAttributes(kern(2), {5, 2});
    TextRange effective;
    EXPECT_EQ(text.attributesAt(6, &effective), blackKerned);
    EXPECT_EQ(effective, (TextRange{2, 5}));

    // Adding keeps other attributes; setting replaces them all.
    text.addAttributes(colour(Qt::red), {3, 1});
    EXPECT_EQ(text.attributesAt(3).kern, 2);
    text.setAttributes(colour(Qt::blue), {3, 1});
    EXPECT_FALSE(text.attributesAt(3).kern.has_value());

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
        std::vector<TextRange> red;
        text.enumerateAttributes({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
            if (a.foregroundColor == QColor(Qt::red))
                red.push_back(r);
        });
        EXPECT_EQ(red, c.redAfter.isEmpty() ? std::vector<TextRange>{} : std::vector<TextRange>{c.redAfter})
            << c.range.location << "," << c.range.length;
    }
}

TEST(AttributedText, ReplacingInAStringOthersShareLeavesTheirsAsItWas)
{
    const struct {
        TextRange range;
        const char* replacement;
        const char* after;
    } cases[] = {
        {{0, 0}, "<", "<abcdef"},
        {{3, 0}, "xyz", "abcxyzdef"},
        {{6, 0}, ">", "abcdef>"},
        {{1, 4}, "", "af"},
        {{2, 2}, "Q", "abQef"},
        {{0, 6}, "new", "new"},
    };
    for (const auto& c : cases) {
        for (const bool shared : {false, true}) {
            AttributedText text(QStringLiteral("abcdef"));
            const QString reader = shared ? text.string() : QString();
            text.replaceCharacters(c.range, QString::fromLatin1(c.replacement));
            EXPECT_EQ(text.string(), QString::fromLatin1(c.after)) << c.after << (shared ? ", shared" : "");
            EXPECT_EQ(reader, shared ? QStringLiteral("abcdef") : QString()) << c.after;
        }
    }
}

// A save's snapshot shares the text while it is written: the key typed meanwhile writes the text
// anew. The keys after it, once the snapshot let go, type into that string's room, at either end
// and in the middle, instead of making the whole text again to grow it.
TEST(AttributedText, AStringWrittenAnewForAReaderHasRoomForTheKeysAfterIt)
{
    const QString words = QStringLiteral("Words typed into a long text. ").repeated(200);
    AttributedText text(words);
    QString snapshot = text.string();
    text.replaceCharacters({3000, 0}, QStringLiteral("x"));
    EXPECT_EQ(snapshot, words);
    snapshot = QString();

    QString expected = QString(words).insert(3000, u'x');
    const auto* block = const_cast<QString&>(text.string()).data_ptr().d_ptr();
    for (const qsizetype at : {qsizetype(3001), qsizetype(10), expected.size() - 10, qsizetype(0), expected.size()}) {
        text.replaceCharacters({at, 0}, QStringLiteral("yz"));
        expected.insert(at, QStringLiteral("yz"));
        EXPECT_EQ(text.string(), expected) << at;
        EXPECT_EQ(const_cast<QString&>(text.string()).data_ptr().d_ptr(), block) << "a new string at " << at;
    }
}

// Edits nearer the start move the text before them, the others the text after them; a reader
// holding a revision now and then makes the next edit write a new string. The characters always
// read as the same edits made on a plain string.
TEST(AttributedText, EditsAnywhereKeepEveryCharacterInPlace)
{
    QString expected;
    for (int i = 0; i < 500; ++i)
        expected += QChar(char16_t(u'a' + i % 26));
    AttributedText text(expected);
    std::mt19937 random(7);
    const auto pick = [&](qsizetype below) { return qsizetype(random() % quint32(below)); };
    for (int step = 0; step < 3000; ++step) {
        const qsizetype at = pick(expected.size() + 1);
        const TextRange range{at, std::min(pick(4), expected.size() - at)};
        QString replacement;
        for (qsizetype i = pick(expected.size() > 800 ? 2 : 5); i > 0; --i)
            replacement += QChar(char16_t(u'A' + pick(26)));
        const QString reader = pick(10) == 0 ? text.string() : QString();
        text.replaceCharacters(range, replacement);
        expected.replace(range.location, range.length, replacement);
        ASSERT_EQ(text.string(), expected) << "at step " << step;
    }
}

// Many replacements at once (a Replace All) write the string in one pass; a few near an end are
// made one by one. Either way the text, its runs and its log are those of making them one by one
// from the last back, whether or not a reader holds the old string.
TEST(AttributedText, ReplacementsMadeAtOnceMatchThemMadeOneByOne)
{
    QString start;
    for (int i = 0; i < 2000; ++i)
        start += QChar(char16_t(i % 61 == 0 ? u'\n' : u'a' + i % 26));
    std::mt19937 random(11);
    const auto pick = [&](qsizetype below) { return qsizetype(random() % quint32(below)); };
    const Qt::GlobalColor colours[]{Qt::red, Qt::green, Qt::blue};
    for (int round = 0; round < 200; ++round) {
        AttributedText together(start);
        for (int i = 0; i < 30; ++i)
            together.addAttributes(colour(colours[pick(3)]), {pick(1990), pick(10) + 1});
        // Near the end a few change lengths cheaply one by one; spread over the text, many do not.
        const bool many = round % 2 == 0;
        std::vector<TextReplacement> replacements;
        for (qsizetype at = many ? pick(50) : start.size() - 40; at < start.size(); at += pick(many ? 60 : 15) + 1) {
            const qsizetype length = std::min(pick(4), start.size() - at);
            QString replacement;
            for (qsizetype i = pick(4); i > 0; --i)
                replacement += QChar(char16_t(u'A' + pick(26)));
            replacements.push_back({{at, length}, replacement});
            at += length;
        }
        AttributedText oneByOne = together;
        const quint64 before = together.revision();
        const QString reader = round % 4 < 2 ? together.string() : QString();
        const std::vector<TextChange> made = together.replaceCharacters(replacements);
        for (auto r = replacements.rbegin(); r != replacements.rend(); ++r)
            oneByOne.replaceCharacters(r->range, r->replacement);
        ASSERT_EQ(together.string(), oneByOne.string()) << "round " << round;
        ASSERT_EQ(together.string(), withReplacements(start, replacements)) << "round " << round;
        ASSERT_EQ(runsOf(together), runsOf(oneByOne)) << "round " << round;
        ASSERT_EQ(together.changesSince(before), oneByOne.changesSince(before)) << "round " << round;
        ASSERT_EQ(std::optional(made), together.changesSince(before)) << "round " << round;
        EXPECT_EQ(reader, round % 4 < 2 ? start : QString());
    }
}

TEST(AttributedText, EmptyTextGainsCharactersAndSubstringsKeepRuns)
{
    AttributedText text;
    EXPECT_TRUE(text.attributesAt(0).isEmpty());
    text.replaceCharacters({0, 0}, QStringLiteral("hello"));
    text.addAttributes(kern(3), {1, 2});

    AttributedText inserted(QStringLiteral("--"), colour(Qt::green));
    text.replaceCharacters({5, 0}, inserted);
    EXPECT_EQ(text.string(), QStringLiteral("hello--"));
    EXPECT_EQ(text.attributesAt(6).foregroundColor, QColor(Qt::green));

    const AttributedText part = text.attributedSubstring({2, 4});
    EXPECT_EQ(part.string(), QStringLiteral("llo-"));
    EXPECT_EQ(runsOf(part), (std::vector<StyledRun>{{{0, 1}, kern(3)}, {{1, 2}, {}}, {{3, 1}, colour(Qt::green)}}));
}

TEST(AttributedText, LogsEachChangeWithItsRevision)
{
    AttributedText text(QStringLiteral("0123456789"));
    TextChangeReader early(&text);
    EXPECT_EQ(text.revision(), 0u);
    text.addAttributes(kern(1), {6, 2});
    text.replaceCharacters({1, 2}, QStringLiteral("abcd"));
    text.replaceCharacters({3, 0}, QString()); // no change
    const TextChange kerned{{6, 2}, 2, 1, false};
    const TextChange replaced{{1, 4}, 2, 2, true};
    EXPECT_EQ(text.revision(), 2u);
    EXPECT_EQ(text.changesSince(0), (std::vector<TextChange>{kerned, replaced}));
    EXPECT_EQ(text.changesSince(1), (std::vector<TextChange>{replaced}));
    EXPECT_EQ(text.changesSince(2), std::vector<TextChange>{});
    EXPECT_FALSE(text.changesSince(3)) << "a revision the text never had";

    // Each reader catches up from where it stood.
    TextChangeReader late(&text);
    text.replaceCharacters({0, 3}, QString());
    const TextChange deleted{{0, 0}, 3, 3, true};
    EXPECT_EQ(late.read(), (std::vector<TextChange>{deleted}));
    EXPECT_EQ(early.read(), (std::vector<TextChange>{kerned, replaced, deleted}));
    EXPECT_TRUE(early.isCurrent());
    EXPECT_EQ(early.read(), std::vector<TextChange>{});
}

TEST(AttributedText, MovesPositionsAcrossAChange)
{
    struct Case {
        TextChange change;
        std::vector<std::pair<qsizetype, qsizetype>> moves;
    };
    const Case cases[] = {
        // "ab|cd" → "abXYcd": the insertion point stays before the new characters.
        {{{2, 2}, 0, 1, true}, {{0, 0}, {2, 2}, {3, 5}, {4, 6}}},
        // "abcdef" with "bcd" replaced by "X": positions inside go to the end of the replacement.
        {{{1, 1}, 3, 1, true}, {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {6, 4}}},
        // Attributes alone move nothing.
        {{{1, 3}, 3, 1, false}, {{0, 0}, {2, 2}, {5, 5}}},
    };
    for (const Case& c : cases)
        for (const auto& [before, after] : c.moves)
            EXPECT_EQ(c.change.movedPosition(before), after) << c.change.range.location << " " << before;

    // A character at the insertion point moves on; replaced characters are gone.
    const TextChange inserted{{2, 2}, 0, 1, true};
    EXPECT_EQ(inserted.movedCharacter(2), 4);
    EXPECT_EQ(inserted.movedCharacter(1), 1);
    const TextChange replaced{{1, 1}, 3, 1, true};
    EXPECT_EQ(replaced.movedCharacter(3), std::nullopt);
    EXPECT_EQ(replaced.movedCharacter(4), 2);
}

TEST(AttributedText, WritingTheAttributesAlreadyThereIsNoChange)
{
    const TextAttributes base = colour(Qt::black);
    AttributedText text(QStringLiteral("one two three four"), base);
    text.addAttributes(kern(2), {4, 3});
    const quint64 start = text.revision();

    text.setAttributes(colour(Qt::black), {0, 4});
    text.addAttributes(kern(2), {4, 3});
    text.removeAttribute(TextAttribute::kern, {8, 5});
    EXPECT_EQ(text.revision(), start);

    // A restyle resets everything and writes the same runs again.
    const auto restyle = [&](TextRange kerned) {
        text.beginEditing();
        text.setAttributes(base, {0, text.length()});
        text.beginEditing();
        text.addAttributes(kern(2), kerned);
        text.endEditing();
        text.endEditing();
    };
    restyle({4, 3});
    EXPECT_EQ(text.revision(), start);

    // Only the stretches that came out different are logged, each on its own.
    restyle({6, 4});
    EXPECT_EQ(text.changesSince(start),
        (std::vector<TextChange>{{{4, 2}, 2, start + 1, false}, {{7, 3}, 3, start + 2, false}}));
}

TEST(AttributedText, BatchesLogCharactersAtOnceAndSettleWhenRead)
{
    AttributedText text(QStringLiteral("abcdef"));
    const quint64 start = text.revision();
    text.beginEditing();
    text.addAttributes(kern(1), {0, 2});
    text.replaceCharacters({4, 0}, QStringLiteral("XY"));
    text.addAttributes(kern(1), {6, 2});
    text.endEditing();
    EXPECT_EQ(text.changesSince(start),
        (std::vector<TextChange>{
            {{0, 2}, 2, start + 1, false}, {{4, 2}, 0, start + 2, true}, {{6, 2}, 2, start + 3, false}}));

    // A reader that looks in the middle of a batch saw the attributes of that moment: undoing
    // them later in the batch is a change for it.
    TextChangeReader reader(&text);
    text.beginEditing();
    text.addAttributes(kern(5), {1, 2});
    EXPECT_EQ(reader.read(), (std::vector<TextChange>{{{1, 2}, 2, start + 4, false}}));
    text.addAttributes(kern(1), {1, 1});
    text.removeAttribute(TextAttribute::kern, {2, 1});
    text.endEditing();
    EXPECT_EQ(reader.read(), (std::vector<TextChange>{{{1, 2}, 2, start + 5, false}}));
}

TEST(AttributedText, OldReadersStartAfresh)
{
    AttributedText text(QStringLiteral("abc"));
    for (int i = 0; i < 5000; ++i)
        text.replaceCharacters({1, 1}, i % 2 ? QStringLiteral("b") : QStringLiteral("B"));
    EXPECT_FALSE(text.changesSince(0)) << "the log is bounded";
    EXPECT_EQ(text.changesSince(text.revision() - 10)->size(), 10u);

    // A text given new content by assignment tells its readers everything changed.
    TextChangeReader reader(&text);
    text = AttributedText(QStringLiteral("other"));
    EXPECT_GT(text.revision(), reader.revision());
    EXPECT_FALSE(reader.read());
    EXPECT_TRUE(reader.isCurrent());
}

// A text driven by random operations next to a plain array of attributes per character.
class ModelledText {
public:
    ModelledText(int length, unsigned seed)
        : text(QString(length, QLatin1Char('x')), palette[0])
        , model(size_t(length), palette[0])
        , random(seed)
    {
    }

    int pick(int n) { return int(random() % unsigned(n)); }
    int length() const { return int(model.size()); }

    // A range of at most maxLength characters starting at start (clamped to the text).
    TextRange rangeAt(int start, int maxLength)
    {
        start = std::clamp(start, 0, length());
        return {start, pick(std::min(maxLength, length() - start) + 1)};
    }
    TextRange anyRange() { return rangeAt(pick(length() + 1), length()); }

    void write(TextRange range)
    {
        const TextAttributes& value = palette[pick(5)];
        switch (pick(3)) {
        case 0:
            text.setAttributes(value, range);
            std::fill(model.begin() + range.location, model.begin() + range.max(), value);
            break;
        case 1:
            text.addAttributes(value, range);
            for (qsizetype i = range.location; i < range.max(); ++i)
                model[i].merge(value);
            break;
        case 2:
            text.removeAttribute(TextAttribute::kern, range);
            for (qsizetype i = range.location; i < range.max(); ++i)
                model[i].kern.reset();
            break;
        }
        last = range.location;
    }

    // New characters take the attributes of the first they replace, or of the one before them.
    void replace(TextRange range, int inserted)
    {
        TextAttributes source;
        if (length() > 0)
            source = model[range.length > 0 || range.location == 0 ? std::min<qsizetype>(range.location, length() - 1)
                                                                   : range.location - 1];
        text.replaceCharacters(range, QString(inserted, QLatin1Char('y')));
        model.erase(model.begin() + range.location, model.begin() + range.max());
        model.insert(model.begin() + range.location, size_t(inserted), source);
        last = range.location;
    }

    // Characters that bring their own runs.
    void insertStyled(TextRange range)
    {
        AttributedText piece(QStringLiteral("abcdef"), palette[pick(5)]);
        piece.addAttributes(palette[pick(5)], {pick(6), pick(3)});
        text.replaceCharacters(range, piece);
        model.erase(model.begin() + range.location, model.begin() + range.max());
        for (qsizetype i = piece.length() - 1; i >= 0; --i)
            model.insert(model.begin() + range.location, piece.attributesAt(i));
        last = range.location;
    }

    template <typename Writes> void batch(int depth, Writes writes)
    {
        for (int d = 0; d < depth; ++d)
            text.beginEditing();
        writes();
        for (int d = 0; d < depth; ++d)
            text.endEditing();
    }

    // The runs match the model, merged, and each is found whole from any index inside it.
    void expectMatchesModel(int step)
    {
        ASSERT_EQ(text.length(), qsizetype(model.size()));
        const TextAttributes* previous = nullptr;
        for (const StyledRun& run : runsOf(text)) {
            ASSERT_FALSE(previous && *previous == run.attributes) << "equal neighbours at step " << step;
            for (qsizetype i = run.range.location; i < run.range.max(); ++i)
                ASSERT_EQ(run.attributes, model[i]) << "index " << i << " at step " << step;
            TextRange effective;
            previous = &text.attributesAt(run.range.location + pick(int(run.range.length)), &effective);
            ASSERT_EQ(effective, run.range) << "at step " << step;
        }
    }

    // After attribute writes alone, the log names every character whose attributes differ and,
    // when the writes were one write or one batch, no other.
    void expectLoggedSince(quint64 revision, const std::vector<TextAttributes>& before, bool exact, int step)
    {
        std::vector<bool> logged(model.size());
        const auto changes = text.changesSince(revision);
        ASSERT_TRUE(changes);
        for (const TextChange& change : *changes) {
            ASSERT_FALSE(change.charactersChanged);
            std::fill(logged.begin() + change.range.location, logged.begin() + change.range.max(), true);
        }
        for (size_t i = 0; i < model.size(); ++i) {
            const bool differs = !(before[i] == model[i]);
            if (differs || exact) {
                ASSERT_EQ(logged[i], differs) << "index " << i << " at step " << step;
            }
        }
    }

    const TextAttributes palette[5] = {colour(Qt::black), colour(Qt::red), kern(1), kern(2), {}};
    AttributedText text;
    std::vector<TextAttributes> model;
    std::mt19937 random;
    // Where the last operation was, which is where the runs were last rearranged.
    int last = 0;
};

// Random operations, alone or in nested batches, on a short text.
TEST(AttributedText, MatchesAPerCharacterModel)
{
    ModelledText m(40, 7);
    for (int step = 0; step < 2000; ++step) {
        const quint64 revision = m.text.revision();
        const std::vector<TextAttributes> before = m.model;
        const bool replacing = m.pick(4) == 0;
        if (replacing)
            m.replace(m.anyRange(), m.length() > 60 ? 0 : m.pick(4));
        else if (m.pick(2) == 0)
            m.write(m.anyRange());
        else
            m.batch(1 + m.pick(3), [&] {
                for (int writes = 1 + m.pick(4); writes > 0; --writes)
                    m.write(m.anyRange());
            });
        ASSERT_NO_FATAL_FAILURE(m.expectMatchesModel(step));
        if (!replacing) {
            ASSERT_NO_FATAL_FAILURE(m.expectLoggedSince(revision, before, true, step));
        }
    }
}

// A long text with many runs, as a styling pass and typing treat it: sweeps of short writes from
// some point to the end (or back), writes and replacements right next to the last one, and jumps
// far away, alone or batched.
TEST(AttributedText, MatchesAPerCharacterModelThroughSweepsAndNearbyEdits)
{
    ModelledText m(600, 11);
    const auto nearLast = [&](int maxLength) { return m.rangeAt(m.last - 8 + m.pick(17), maxLength); };
    const auto sweep = [&] {
        const bool ascending = m.pick(4) != 0;
        for (int at = m.pick(m.length() + 1); ascending ? at < m.length() : at > 0;
             at += ascending ? 1 + m.pick(9) : -1 - m.pick(9))
            m.write(m.rangeAt(at, 6));
    };
    for (int step = 0; step < 1500; ++step) {
        const quint64 revision = m.text.revision();
        const std::vector<TextAttributes> before = m.model;
        const int kind = m.pick(8);
        const bool replacing = kind < 3;
        switch (kind) {
        case 0:
            m.replace(nearLast(4), m.length() > 3000 ? 0 : m.pick(9));
            break;
        case 1:
            m.replace(m.rangeAt(m.pick(m.length() + 1), 12), m.length() > 3000 ? 0 : m.pick(24));
            break;
        case 2:
            m.insertStyled(nearLast(3));
            break;
        case 3:
            m.write(nearLast(10));
            break;
        case 4:
            m.write(m.anyRange());
            break;
        case 5:
            sweep();
            break;
        default:
            m.batch(1 + m.pick(2), [&] { m.pick(2) == 0 ? sweep() : m.write(nearLast(10)); });
            break;
        }
        ASSERT_NO_FATAL_FAILURE(m.expectMatchesModel(step));
        if (!replacing) {
            ASSERT_NO_FATAL_FAILURE(m.expectLoggedSince(revision, before, kind != 5, step));
        }
    }
}

} // namespace
} // namespace bw
