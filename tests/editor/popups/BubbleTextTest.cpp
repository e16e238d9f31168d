/*
 * Checks the text that popups show for footnotes and comments, and the positions it is found at.
 * The footnote tests run tables of small documents through FootnoteHits, together with the code
 * ranges of the same text, so that samples inside code do not count as notes. The comment tests
 * look up threads by index with CommentHits, then build threads by hand and check the words, line
 * breaks and fonts of the bubble text.
 */
#include "document/markdown/CodeRangeCollector.h"
#include "editor/popups/CommentHits.h"
#include "editor/popups/FootnoteHits.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The code ranges are offsets into this very text, so both must come from the same string.
QString note(const QString& label, const QString& text)
{
    return FootnoteHits::note(label, text, CodeRangeCollector::codeRanges(text));
}

std::optional<qsizetype> noteLocation(const QString& label, const QString& text)
{
    return FootnoteHits::noteLocation(label, text, CodeRangeCollector::codeRanges(text));
}

TEST(FootnoteHitsTest, NoteShowsTheFirstLineOfTheDefinitionAsPlainWords)
{
    struct Case {
        const char* name;
        QString label;
        QString text;
        QString expected;
    };
    // Four spaces of indent make a line code in Markdown and three do not, hence the two opposite
    // results. A definition whose first line is empty gives an empty note, not the message for a
    // missing one.
    const Case cases[]{
        {"missing", "x", "Text[^x] here.", "No note [^x] yet."},
        {"indented four spaces", "a", "Text[^a].\n\n    [^a]: code, not a note", "No note [^a] yet."},
        {"indented three spaces", "a", "Text[^a].\n\n   [^a]: found", "found"},
        {"emphasis", "a", "Text[^a].\n\n[^a]: Some *stressed* **words**", "Some stressed words"},
        {"empty first line", "a", "Text[^a].\n\n[^a]:\n    more", ""},
        {"first line only", "a", "Text[^a].\n\n[^a]: First line\n    second line", "First line"},
        {"fenced sample first", "a", "```\n[^a]: sample\n```\n\nText[^a].\n\n[^a]: the real note", "the real note"},
        {"other label", "b", "[^a]: not this\n[^b]: this", "this"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(note(c.label, c.text), c.expected) << c.name;
}

TEST(FootnoteHitsTest, NoteLocationIsAfterTheColonAndOneSpaceOrTab)
{
    struct Case {
        const char* name;
        QString text;
        // No value means that no definition was found, which differs from an empty note at the end
        // of the text.
        std::optional<qsizetype> expected;
    };
    // In the first case the definition starts at 7, after "x[^a]" and two line breaks. Its "[^a]:"
    // takes 5 characters, to 12, and the space makes 13. A second space belongs to the note, so
    // the result stays 13; with nothing after the colon it is 12, the text's length. In the last
    // case the definition starts at 18, giving 18 + 5 + 1 = 24.
    const Case cases[]{
        {"space", "x[^a]\n\n[^a]: note", 13},
        {"tab", "x[^a]\n\n[^a]:\tnote", 13},
        {"two spaces keep one", "x[^a]\n\n[^a]:  note", 13},
        {"nothing after", "x[^a]\n\n[^a]:", 12},
        {"no definition", "x[^a] and [^b]: other", std::nullopt},
        {"no footnote syntax", "plain text", std::nullopt},
        {"inside code only", "x[^a]\n\n```\n[^a]: sample\n```\n", std::nullopt},
        {"inline code skipped", "`[^a]: no` x[^a]\n\n[^a]: yes", 24},
    };
    // The checks do not stop at a failure, so one run reports each failing case by its name.
    for (const Case& c : cases)
        EXPECT_EQ(noteLocation("a", c.text), c.expected) << c.name;
}

TEST(CommentHitsTest, ThreadStartingAtAnIndex)
{
    const QString text = QStringLiteral(
        "A {==one==}{>>x<<} B {==two==}{>>y<<}\n\nSee `{==code==}{>>z<<}` and {>>last<<}\n\n    {==block==}{>>w<<}\n");
    // Gives the offset of a marker's first occurrence, which keeps the table free of counted
    // positions.
    const auto at = [&](const char* marker) { return text.indexOf(QLatin1String(marker)); };
    struct Case {
        const char* name;
        qsizetype index;
        // No value means that no thread starts at the index. An empty string means that one does
        // but marks no words, as with a bare comment.
        std::optional<QString> words;
    };
    // Only the exact start of a thread counts: one character further in finds nothing, and neither
    // does a thread written inside code. Indexes outside the text must give no result too.
    const Case cases[]{
        {"text length", text.size(), std::nullopt},
        {"negative", -1, std::nullopt},
        {"far negative", -50, std::nullopt},
        {"first of two, paragraph before a blank line", at("{==one"), QStringLiteral("one")},
        {"second of two", at("{==two"), QStringLiteral("two")},
        {"inside a thread", at("{==one") + 1, std::nullopt},
        {"words of a thread", at("one=="), std::nullopt},
        {"inline code", at("{==code"), std::nullopt},
        {"code block", at("{==block"), std::nullopt},
        {"bare comment after a blank line", at("{>>last"), QString()},
    };
    for (const Case& c : cases) {
        const auto found = CommentHits::thread(c.index, text);
        // Has to stop the test on a mismatch, because the expected words are dereferenced below
        // whenever a thread was found.
        ASSERT_EQ(found.has_value(), c.words.has_value()) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(found->full.location, c.index) << c.name;
        const QString words = found->words ? text.mid(found->words->location, found->words->length) : QString();
        EXPECT_EQ(words, *c.words) << c.name;
    }
}

// A missing author or date stays without a value, which is what decides whether the bubble gets a
// header line.
CommentThreads::Entry entry(std::optional<QString> author, std::optional<QDateTime> date, QString text)
{
    CommentThreads::Entry made;
    made.author = std::move(author);
    made.date = std::move(date);
    made.text = std::move(text);
    return made;
}

CommentThreads::Thread threadOf(std::vector<CommentThreads::Entry> entries)
{
    CommentThreads::Thread thread;
    thread.entries = std::move(entries);
    return thread;
}

TEST(CommentHitsTest, BubbleTextShowsAHeaderLineAndPlainWords)
{
    // A default-constructed QLocale copies the current default, which is set again on the test's
    // last line. The switch to US English in between makes month names and date order predictable.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime date(QDate(2025, 3, 7), QTime(14, 5));
    struct Case {
        const char* name;
        CommentThreads::Entry entry;
        // The first line, checked by its start, and the rest.
        QString firstLineStart;
        // Empty when the entry has neither author nor date: there is no header then, and
        // firstLineStart holds the start of the words themselves.
        QString body;
    };
    // The last case shows the fallback: a comment that renders to nothing appears as it was
    // written instead of leaving the bubble blank.
    const Case cases[]{
        {"author and date", entry("Ann", date, "Check this."), "Ann  ", "Check this."},
        {"date alone", entry(std::nullopt, date, "Dated."), "Mar", "Dated."},
        {"author alone", entry("Bo", std::nullopt, "Signed."), "Bo", "Signed."},
        {"neither", entry(std::nullopt, std::nullopt, "Just text."), "Just text.", QString()},
        {"emphasis and link", entry(std::nullopt, std::nullopt, "a *very* [fine](https://a.org) idea"), "a very fine",
            QString()},
        {"renders to nothing", entry(std::nullopt, std::nullopt, "<!-- hidden -->"), "<!-- hidden -->", QString()},
    };
    for (const Case& c : cases) {
        const AttributedText text = CommentHits::bubbleText(threadOf({c.entry}));
        const QStringList lines = text.string().split(u'\n');
        EXPECT_TRUE(lines.first().startsWith(c.firstLineStart)) << c.name << ": " << text.string().toStdString();
        if (!c.body.isEmpty()) {
            ASSERT_EQ(lines.size(), 2) << c.name;
            EXPECT_EQ(lines.at(1), c.body) << c.name;
        } else {
            // With a single line there is no header, so this also checks that no Markdown marks
            // and no leading space are left.
            EXPECT_EQ(lines.size(), 1) << c.name;
            EXPECT_FALSE(text.string().contains(u'*') || text.string().contains(u'[')
                         || text.string().startsWith(u' ')) << c.name;
        }
    }
    const AttributedText signed_ = CommentHits::bubbleText(threadOf({entry("Ann", date, "Check.")}));
    EXPECT_TRUE(signed_.attributesAt(0).font->bold());
    // In "Ann  Mar 7, 2025" the name takes 0 to 2 and the two spaces 3 and 4, so index 4 is
    // already past the bold name.
    EXPECT_EQ(signed_.attributesAt(4).font, CommentHits::smallFont());
    EXPECT_EQ(signed_.attributesAt(signed_.length() - 1).font, CommentHits::regularFont());
    EXPECT_TRUE(signed_.string().startsWith(QStringLiteral("Ann  Mar 7, 2025")));
    QLocale::setDefault(previous);
}

TEST(CommentHitsTest, EntriesAreSeparatedByBlankLinesInTheSmallFont)
{
    const AttributedText text = CommentHits::bubbleText(threadOf({entry(std::nullopt, std::nullopt, "one"),
        entry(std::nullopt, std::nullopt, "two"), entry(std::nullopt, std::nullopt, "three")}));
    EXPECT_EQ(text.string(), "one\n\ntwo\n\nthree");
    // "one" ends at 2 and "two" fills 5 to 7, so the line breaks between entries stand at 3, 4, 8
    // and 9. Index 5 below is the first letter of "two", back in the regular font.
    for (const qsizetype gap : {3, 4, 8, 9})
        EXPECT_EQ(text.attributesAt(gap).font, CommentHits::smallFont()) << gap;
    EXPECT_EQ(text.attributesAt(5).font, CommentHits::regularFont());
}

} // namespace
} // namespace bw
