/*
 * Checks finding, reading, writing and removing comment threads: marked words with a chain of
 * entries behind them, or entries alone. Offsets are UTF-16 units of the whole text, and a thread
 * can be resolved only while its delimiters still stand at the offsets where it was found. The
 * lookup by location and the signature scanner are held against plain searches written here. Tests
 * that expect a particular local time hold a OneHourAhead object, so that the machine's own time
 * zone does not matter.
 */
#include "document/CommentThreads.h"

#include "PatternOracle.h"
#include "document/markdown/MarkdownDocument.h"
#include "text/Regex.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <random>

using namespace bw;
using namespace bw::CommentThreads;

namespace {

// Local time one hour ahead of UTC, without daylight saving, for the life of the object.
class OneHourAhead {
public:
    // POSIX TZ strings give the hours to add to local time to reach UTC, so -1 means an hour
    // ahead. The old value is taken in the initialisers, before it is overwritten, and tzset()
    // makes the C library read the variable again.
    OneHourAhead()
        : m_saved(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "XXX-1");
        tzset();
    }
    // TZ belongs to the whole process, so the old zone must be back before other tests run, and
    // nested objects must end in the reverse order of their making.
    ~OneHourAhead()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    // Tells a TZ that was unset from one set to an empty string. The C library treats the two
    // differently, while m_saved is empty for both.
    bool m_had;
};

std::vector<Thread> find(const QString& text, std::vector<TextRange> avoiding = {})
{
    return threads(text, {0, text.size()}, avoiding);
}

// What the range tests compare of a Thread. Entries are only counted, which keeps the tables
// short; words is unset for a bare comment.
struct Shape {
    TextRange full;
    std::optional<TextRange> words;
    size_t entries;
    friend bool operator==(const Shape&, const Shape&) = default;
};

QDateTime utc(int day, int hour, int minute)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

TEST(CommentThreads, FindsChainedEntriesWithAuthorsAndDates)
{
    const OneHourAhead zone;
    // The entries follow the words without a gap, so one thread covers the whole text. A name
    // without a stamp in parentheses is no signature, so "Cy:" stays in the entry's text.
    const QString text = QStringLiteral(
        "{==words==}{>>Ann (2025-01-02 10:00): ok<<}{>>Bo (2025-01-02 11:00 +0000): fine<<}{>>Cy: no date<<}");
    const auto found = find(text);
    ASSERT_EQ(found.size(), 1u);
    const Thread& thread = found.front();
    EXPECT_EQ(thread.full, (TextRange{0, text.size()}));
    EXPECT_EQ(thread.words, (TextRange{3, 5}));
    ASSERT_EQ(thread.entries.size(), 3u);

    const struct {
        std::optional<QString> author;
        std::optional<QDateTime> date;
        const char* text;
    } expected[] = {
        // Without an offset the stamp is read in local time, an hour ahead of UTC.
        {QStringLiteral("Ann"), utc(2, 9, 0), "ok"},
        {QStringLiteral("Bo"), utc(2, 11, 0), "fine"},
        {std::nullopt, std::nullopt, "Cy: no date"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Entry& entry = thread.entries[i];
        EXPECT_EQ(entry.author, expected[i].author) << i;
        // Must end the test on a mismatch, as the expected date is dereferenced below whenever the
        // entry has one.
        ASSERT_EQ(entry.date.has_value(), expected[i].date.has_value()) << i;
        if (entry.date) {
            EXPECT_EQ(entry.date->toUTC(), *expected[i].date) << i;
        }
        EXPECT_EQ(entry.text.toStdString(), expected[i].text) << i;
        // textLocation counts from the start of the whole text and here points past the signature
        // and the space after it: for "ok", 11 + 3 + 24 = 38.
        EXPECT_EQ(text.mid(entry.textLocation, entry.text.size()), entry.text) << i;
    }
}

TEST(CommentThreads, ThreadShapes)
{
    // Ranges are start and length: in the first row the marked words fill units 0 to 10, the space
    // is 11 and the comment starts at 12. Words may not be empty, and neither words nor an entry
    // may cross a blank line. A broken entry leaves what came before it whole, so {==w==}{>>a<<}
    // keeps its 14 units and one entry.
    const struct {
        const char* text;
        std::vector<Shape> expected;
    } cases[] = {
        // The space breaks the chain: a thread without entries, then a bare comment.
        {"{==words==} {>>x<<}", {{{0, 11}, TextRange{3, 5}, 0}, {{12, 7}, std::nullopt, 1}}},
        {"{==words==}", {{{0, 11}, TextRange{3, 5}, 0}}},
        {"{====}", {}},
        {"{==a\n\nb==}", {}},
        {"{>>just a note<<}", {{{0, 17}, std::nullopt, 1}}},
        {"{>>open", {}},
        {"{>>a\n\nb<<} {>>c<<}", {{{11, 7}, std::nullopt, 1}}},
        // An entry crossing a blank line ends the chain before it.
        {"{==w==}{>>a<<}{>>b\n\nc<<}", {{{0, 14}, TextRange{3, 1}, 1}}},
        {"{==w==}{>>open", {{{0, 7}, TextRange{3, 1}, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<Shape> shapes;
        for (const Thread& thread : find(QString::fromUtf8(c.text)))
            shapes.push_back({thread.full, thread.words, thread.entries.size()});
        EXPECT_EQ(shapes, c.expected) << c.text;
    }
}

TEST(CommentThreads, BareEntryAndBadDates)
{
    const auto bare = find(QStringLiteral("{>>  just a note <<}"));
    ASSERT_EQ(bare.size(), 1u);
    const Entry& note = bare.front().entries.front();
    EXPECT_EQ(note.author, std::nullopt);
    EXPECT_EQ(note.date, std::nullopt);
    EXPECT_EQ(note.text.toStdString(), "just a note");
    // The text is trimmed but its location is not moved: 3 is just after the opener, two spaces
    // before the first letter.
    EXPECT_EQ(note.textLocation, 3);

    // Month 13, 30 February, hour 24 and an offset with 60 minutes fit the shape of a stamp but
    // name no real time. The signature is still cut from the text and the author kept; only the
    // date is missing.
    for (const char* stampText :
        {"2025-13-01 10:00", "2025-02-30 10:00", "2025-01-01 24:00", "2025-01-01 10:00 +0160"}) {
        const QString text = QStringLiteral("{>>Ann (%1): x<<}").arg(QLatin1String(stampText));
        const auto found = find(text);
        ASSERT_EQ(found.size(), 1u) << stampText;
        EXPECT_EQ(found.front().entries.front().author, QStringLiteral("Ann")) << stampText;
        EXPECT_EQ(found.front().entries.front().date, std::nullopt) << stampText;
        EXPECT_EQ(found.front().entries.front().text.toStdString(), "x") << stampText;
    }
}

TEST(CommentThreads, CodeHoldsNoThreads)
{
    // The code span with its backquotes is 16 units long and the space is unit 16, so the comment
    // outside it starts at 17.
    const QString text = QStringLiteral("`{==a==}{>>b<<}` {>>c<<}");
    const auto found = find(text, {{0, 16}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().full, (TextRange{17, 7}));
}

// Openers that never close, or close only across a blank line, leave the scan on its way.
TEST(CommentThreads, ThreadsAmongThousandsOfUnclosedOpeners)
{
    const QString tail = QStringLiteral("{==w==}{>>x<<}");
    // Makes 6,000 openers in 30,000 units. A scan that ran to the end of the text for each of them
    // would slow down with the square of the length.
    const QString unclosed = QStringLiteral("{==a {>>b ").repeated(3000);
    const QString acrossBlankLines = QStringLiteral("{==a\n\nb==} {>>c\n\nd<<} ").repeated(2000);
    // In the last case the closer stands 4 units into the tail and the words start at 3, so their
    // length is unclosed.size() + 4 - 3, or 30,001.
    const struct {
        QString text;
        std::vector<Shape> expected;
    } cases[] = {
        {unclosed + QStringLiteral("end"), {}},
        {acrossBlankLines, {}},
        {acrossBlankLines + tail,
            {{{acrossBlankLines.size(), tail.size()}, TextRange{acrossBlankLines.size() + 3, 1}, 1}}},
        // The first opener takes the only closer.
        {unclosed + tail, {{{0, unclosed.size() + tail.size()}, TextRange{3, unclosed.size() + 1}, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<Shape> shapes;
        for (const Thread& thread : find(c.text))
            shapes.push_back({thread.full, thread.words, thread.entries.size()});
        EXPECT_EQ(shapes, c.expected) << c.text.right(40).toStdString();
    }
}

TEST(CommentThreads, ThreadUnderLocation)
{
    const QString text = QStringLiteral("para one\n\nsee {==this==}{>>why<<} end\n\nlast");
    const qsizetype start = text.indexOf(u'{');
    const qsizetype end = text.indexOf(u" end");
    // The thread runs from 14 to 33 and owns the locations 15 to 33: the place before its first
    // brace is outside, the one after its last brace inside. Locations beyond the text give
    // nothing.
    EXPECT_EQ(thread(start, text, {}), std::nullopt);
    ASSERT_TRUE(thread(start + 1, text, {}));
    ASSERT_TRUE(thread(end, text, {}));
    EXPECT_EQ(thread(end, text, {})->full, (TextRange{start, end - start}));
    EXPECT_EQ(thread(end + 1, text, {}), std::nullopt);
    EXPECT_EQ(thread(-5, text, {}), std::nullopt);
    EXPECT_EQ(thread(1000, text, {}), std::nullopt);
}

// The stretch between blank lines around each location, and the thread there, fully read, as a
// search for "\n\n" and a reading of every thread of that stretch find them.
TEST(CommentThreads, ParagraphAndThreadAroundEveryLocation)
{
    // In the fourth text a line has 6 units, so unit 4095 is the d of a word. Two line breaks in
    // its place put a blank line on units 4095 and 4096, across a multiple of 4,096.
    const QString texts[] = {
        QStringLiteral("\n\na\n\n\nb\nc\n\n"),
        QStringLiteral("one {==marked\nwords==}{>>Ann (2024-01-02 10:00): why<<}{>>Bo: so<<} two\n"
                       "{>>bare\nnote<<} {==unclosed and {>>x<<}\n\nnext {==a==}{>>b<<}\n"),
        QStringLiteral("\n"),
        // Longer than the stretches searched backward, with blank lines across their edges.
        QString(QStringLiteral("words\n")).repeated(1600).replace(4095, 1, QStringLiteral("\n\n")),
        // Markdown paragraphs ended by white space lines, carriage returns, the text's end, other
        // blocks, a setext underline, a table.
        QStringLiteral("a\nb  \n  \nc\r\n\r\nd\n\n\n\ne\n- f\n\ng\n===\nh\n> i\nj\n\n| k |\n|---|\n\nl {>>m<<}"),
        QStringLiteral("a\n\n\n"),
    };
    for (const QString& text : texts) {
        const MarkdownDocument document(text);
        for (qsizetype location = 0; location <= text.size(); ++location) {
            // Searching backward from location - 1 also finds a blank line that straddles the
            // location. At 0 the start would be -1, which Qt takes as the last character, hence
            // the separate case.
            const qsizetype before = location > 0 ? text.lastIndexOf(u"\n\n", location - 1) : -1;
            const qsizetype after = text.indexOf(u"\n\n", location);
            const qsizetype start = before < 0 ? 0 : before + 2;
            // The stretch keeps the first line break of the blank line that ends it. In "a\n\nb"
            // at 0, after is 1 and the length 2; at 2 the blank line counts as before, so the
            // stretch starts at 3.
            const TextRange paragraph{start, std::max<qsizetype>((after < 0 ? text.size() : after + 1) - start, 0)};
            EXPECT_EQ(paragraphAround(text, location), paragraph) << location;
            // A stretch without a blank line around the location is passed over: a Markdown
            // paragraph, the paragraph itself (a blank line at its last unit), the one before it.
            std::vector<TextRange> clear{paragraph};
            if (location > 0)
                clear.push_back(paragraphAround(text, location - 1));
            for (const BlockRange& block : document.blockRanges()) {
                if (block.kind == BlockKind::paragraph)
                    clear.push_back(block.utf16Range);
            }
            // Only stretches that touch the location, ends included, may be passed. They must not
            // change the answer.
            for (const TextRange stretch : clear) {
                if (stretch.location <= location && location <= stretch.max()) {
                    EXPECT_EQ(paragraphAround(text, location, stretch), paragraph) << location;
                }
            }
            // The start is excluded and the end included, so where two threads meet the earlier
            // one owns the location.
            std::optional<Thread> expected;
            for (const Thread& candidate : threads(text, paragraph, {}))
                if (candidate.full.location < location && location <= candidate.full.max())
                    expected = candidate;
            EXPECT_EQ(thread(location, text, {}), expected) << location;
        }
    }
}

TEST(CommentThreads, WritesEntries)
{
    const OneHourAhead zone;
    const QDateTime date = QDateTime(QDate(2025, 3, 14), QTime(8, 5), QTimeZone::utc());
    // Parentheses in a name would break the signature, so they are dropped, and braces with them.
    // A closer inside the text gets a space before its brace, or it would end the entry early. A
    // blank name leaves out the whole signature, date included. Otherwise the date is written in
    // local time: 08:05 UTC becomes 09:05 +0100.
    const struct {
        const char* text;
        const char* author;
        const char* expected;
    } cases[] = {
        {"Fine,\n  but shorter", "Ann (ed.)", "{>>Ann ed. (2025-03-14 09:05 +0100): Fine, but shorter<<}"},
        {"a <<} b", "", "{>>a << } b<<}"},
        {"note", "   ", "{>>note<<}"},
        {"x", "Multi\nLine {Name}", "{>>Multi Line Name (2025-03-14 09:05 +0100): x<<}"},
        // Every line ending splits, so none is left inside the entry.
        {"Fine,\r\n  but shorter", "Ann\r\nB", "{>>Ann B (2025-03-14 09:05 +0100): Fine, but shorter<<}"},
        {"a\rb\r\rc", "", "{>>a b c<<}"},
        {"a\u0085b\u2028c\u2029d", "A\u2028B", "{>>A B (2025-03-14 09:05 +0100): a b c d<<}"},
        {"\r\n\r\n", "Ann\r", "{>>Ann (2025-03-14 09:05 +0100): <<}"},
    };
    for (const auto& c : cases) {
        const QString entry = written(QString::fromUtf8(c.text), QString::fromUtf8(c.author), date);
        EXPECT_EQ(entry.toStdString(), c.expected) << c.text;
    }
    // What is written reads back.
    const QString entry = written(QStringLiteral("ok"), QStringLiteral("Ann"), date);
    const auto found = find(entry);
    ASSERT_EQ(found.size(), 1u);
    // The two are equal as moments, though one is in UTC and the other has an offset. The stamp
    // stops at minutes, so this holds only for a date without seconds.
    EXPECT_EQ(found.front().entries.front().date, date);
}

TEST(CommentThreads, AddRange)
{
    const QString text = QStringLiteral("  word  and {==old==}{>>c<<} more\n\nnext");
    // Outer spaces are trimmed: units 0 to 7 shrink to the word at 2, length 4. Refused are
    // selections that are empty or only spaces, reach into the thread at 12, cross the blank line
    // at 33 or run past the end.
    const struct {
        TextRange selection;
        std::optional<TextRange> expected;
    } cases[] = {
        {{0, 8}, TextRange{2, 4}},
        {{0, 0}, std::nullopt},
        {{0, 2}, std::nullopt},
        {{8, 8}, std::nullopt},
        {{29, 4}, TextRange{29, 4}},
        {{29, 10}, std::nullopt},
        {{35, 100}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addRange(text, c.selection, {}), c.expected) << c.selection.location << "," << c.selection.length;
    // The avoided range covers units 0 to 2 and so shares just the first letter with the
    // selection, which is enough to refuse it.
    EXPECT_EQ(addRange(text, {2, 4}, {{0, 3}}), std::nullopt);
}

TEST(CommentThreads, Resolve)
{
    // The caret lands after the kept words, in the second row at 2 + 3 = 5, or where a bare
    // comment stood. A comment within a line leaves the spaces on both sides, unlike in
    // removingThreads() below.
    const struct {
        const char* text;
        const char* after;
        qsizetype caret;
    } cases[] = {
        {"{==big==}{>>x<<}", "big", 3},
        {"a {==big==} b", "a big b", 5},
        {"one\n{>>alone<<}\ntwo", "one\ntwo", 4},
        {"a {>>x<<} b", "a  b", 2},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto found = find(text);
        ASSERT_EQ(found.size(), 1u) << c.text;
        const auto edit = resolve(found.front(), text);
        ASSERT_TRUE(edit) << c.text;
        EXPECT_EQ(edit->applied(text).toStdString(), c.after) << c.text;
        EXPECT_EQ(edit->selection, (TextRange{c.caret, 0})) << c.text;
    }
}

TEST(CommentThreads, ResolveRefusesAStaleThread)
{
    const QString text = QStringLiteral("{==big==}{>>x<<}");
    const Thread found = find(text).front();
    // The text changed after the thread was found: its markup no longer stands at its offsets.
    for (const char* later :
        {"{==big", "xx{==big==}{>>x<<}", "{==bag==}{>>x<<} tail", "{==big==}{>>x<>} tail", "{==big=}{>>x<<}x"}) {
        // The delimiters count, not the words. The last text is 16 units long like the first, yet
        // it is refused because the closer of the words no longer stands at 6.
        const QString changed = QString::fromUtf8(later);
        const auto edit = resolve(found, changed);
        if (changed == QStringLiteral("{==bag==}{>>x<<} tail")) {
            // Delimiters in place: the words are whatever stands between them now.
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->applied(changed).toStdString(), "bag tail");
        } else {
            EXPECT_EQ(edit, std::nullopt) << later;
        }
    }
}

TEST(CommentThreads, RemovingThreads)
{
    // Marked words stay and their entries go. A bare comment between two spaces takes one of them
    // along, and one alone on its line takes the line.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"say {==this==}{>>why?<<} now", "say this now"},
        {"say {>>why?<<} now", "say now"},
        {"say{>>why?<<} now", "say now"},
        {"first\n  {>>alone<<}  \nlast", "first\nlast"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removingThreads(QString::fromUtf8(c.text), {}).toStdString(), c.expected) << c.text;

    // What the callback returns replaces the thread's full range, so both entries vanish and only
    // their count is left.
    const QString marked = replacingThreads(
        QStringLiteral("a {==b==}{>>c<<}{>>d<<} e"), {}, [](const Thread& thread, const QString& words) {
            return QStringLiteral("[%1:%2]").arg(words).arg(thread.entries.size());
        });
    EXPECT_EQ(marked.toStdString(), "a [b:2] e");
}

namespace {

// The signature scanner finds what its pattern finds, on texts made of the characters that decide
// it around stamps right and wrong.
TEST(CommentThreads, SignatureScannerAgreesWithItsPattern)
{
    // Group 1 is the name and group 2 the stamp, with its offset if there is one. One white space
    // after the colon is part of the match, so it belongs to the signature and not to the entry's
    // text.
    const Regex pattern(QStringLiteral(R"(^\s*([^()\n]+?) \((\d{4}-\d{2}-\d{2} \d{2}:\d{2}(?: [+-]\d{4})?)\):\s?)"));
    const QString alphabet = QStringLiteral(" \t\n\r\u00a0()a)");
    // The third stamp lacks the space the pattern asks for and matches only if the drawn part
    // before it supplies one. The fifth has Arabic-Indic digits in its year; the pattern decides
    // whether they count.
    const QStringList stamps{QStringLiteral(" (2024-01-02 03:04):"), QStringLiteral(" (2024-01-02 03:04 +0100): "),
        QStringLiteral("(2024-01-02 03:04):"), QStringLiteral(" (2024-1-02 03:04):"),
        QStringLiteral(" (\u0662\u0660\u0662\u0664-01-02 03:04):\n"), QString()};
    // The seed is fixed, but how a distribution uses the numbers is up to the standard library, so
    // another library may draw other texts.
    std::mt19937 random(5);
    const auto drawn = [&](int longest) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, longest)(random);
        for (int i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<qsizetype>(0, alphabet.size() - 1)(random)];
        return text;
    };
    for (int round = 0; round < 30000; ++round) {
        const QString text = drawn(6) + stamps[std::uniform_int_distribution<qsizetype>(0, stamps.size() - 1)(random)]
            + drawn(3);
        const TextRange region{0, text.size()};
        const auto match = pattern.firstMatch(text, region);
        // The third field is the end of the whole match, where the entry's own text begins.
        const std::optional<Signature> expected = match
            ? std::optional(Signature{match->range(1), match->range(2), match->range().max()})
            : std::nullopt;
        ASSERT_EQ(signature(text, region), expected) << test::printable(text);
    }
}

TEST(CommentThreads, ALongRunOfWhiteSpaceInAnEntryIsReadOnce)
{
    // Spaces can count as white space before a name or as part of it, so a reader that tries one
    // split after another slows down sharply on a run of 200,000. The name must come out without
    // them.
    const QString spaces(200000, u' ');
    const QString text = QStringLiteral("{>>") + spaces + QStringLiteral("Ann (2024-01-02 03:04): hi<<}");
    const std::vector<Thread> found = threads(text, {0, text.size()}, {});
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found.front().entries.size(), 1u);
    EXPECT_EQ(found.front().entries.front().author, QStringLiteral("Ann"));
    EXPECT_EQ(found.front().entries.front().text, QStringLiteral("hi"));
}

} // namespace
