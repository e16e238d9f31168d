/*
 * Checks the verdict on a proposed change to the text: allow it, refuse it, rewrite it around
 * hidden markup, or apply a list handler's edit in its place. Each row styles its text in an
 * engine so that the hidden Markdown ranges are real, passes the change with its kind, caret and
 * floor to `EditFilter::decide`, and applies any edit that comes back to compare the resulting
 * text. The fake handlers record what they were asked, so a row also shows whether the list
 * handler was consulted. The last test covers an edit that is itself a rewrite.
 */
#include "editor/coordinator/EditFilter.h"

#include "EditorTestSupport.h"
#include "engine/TypingPast.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using Verdict = EditFilter::Decision::Verdict;

struct Case {
    const char* name;
    QString text;
    qsizetype caret;
    // A drag-move has two parts, a removal and an insertion. Both ranges count in the text before
    // the change: in "See strong end" the words go in at 14, the old end, although six characters
    // are removed before it.
    std::vector<TextReplacement> change;
    EditKind kind;
    // First position that may be edited. In "one\ntwo" a floor of 4 protects the first line and
    // its line break.
    std::optional<qsizetype> floor;
    Verdict verdict;
    // The edit made instead, for a rewrite or a handler's answer.
    QString after;
    bool asksListSpace;
};

// A list handler that completes "- []" into a task box when a space follows it.
std::optional<ProposedChange> completeBox(const QString& text, TextRange at)
{
    // Looks at the text before the caret alone, so whatever follows, such as " a", does not
    // matter.
    if (!text.left(at.location).endsWith(QStringLiteral("- []")))
        return std::nullopt;
    // The typed space is part of the replacement and is not inserted again. For "- [] a" with the
    // caret at 4, the range {2, 2} becomes "[ ] " and the caret lands at 6. The old space before
    // "a" stays, which gives "- [ ]  a" with two spaces.
    return ProposedChange::replacing({at.location - 2, 2}, QStringLiteral("[ ] "), at.location + 2);
}

TEST(EditFilter, DecidesWhatBecomesOfAChange)
{
    const QString bold = QStringLiteral("**b** c");
    const QString task = QStringLiteral("- [] a");
    // The kind matters as much as the change. The same space at the same place is rewritten or
    // handed to the list handler when typed, yet allowed as it is for undo or redo, since altering
    // a history step would leave the text out of step with the history. The floor, by contrast,
    // holds for undo too, and one part of a drag-move before it refuses the whole move.
    const Case cases[] = {
        {"typing before the floor", QStringLiteral("one\ntwo"), 5, {{{2, 0}, QStringLiteral("x")}}, EditKind::typing, 4,
            Verdict::refuse, {}, false},
        {"a drag-move reaching before the floor", QStringLiteral("one\ntwo"), 5,
            {{{1, 1}, QString()}, {{6, 0}, QStringLiteral("n")}}, EditKind::dragMove, 4, Verdict::refuse, {}, false},
        {"typing after the floor", QStringLiteral("one\ntwo"), 5, {{{5, 0}, QStringLiteral("x")}}, EditKind::typing, 4,
            Verdict::allow, {}, false},
        {"an undo before the floor", QStringLiteral("one\ntwo"), 5, {{{3, 1}, QString()}}, EditKind::undo, 4,
            Verdict::refuse, {}, false},
        {"a lone space after a list marker", task, 4, {{{4, 0}, QStringLiteral(" ")}}, EditKind::typing, std::nullopt,
            Verdict::apply, QStringLiteral("- [ ]  a"), true},
        {"a space over a selection", task, 4, {{{3, 1}, QStringLiteral(" ")}}, EditKind::typing, std::nullopt,
            Verdict::allow, {}, false},
        {"two pasted characters", task, 4, {{{4, 0}, QStringLiteral("  ")}}, EditKind::paste, std::nullopt,
            Verdict::allow, {}, false},
        {"an undo putting back the space after a task box", task, 4, {{{4, 0}, QStringLiteral(" ")}}, EditKind::undo,
            std::nullopt, Verdict::allow, {}, false},
        {"a space typed at the end of a bold word goes behind its markers", bold, 3, {{{3, 0}, QStringLiteral(" ")}},
            EditKind::typing, std::nullopt, Verdict::rewrite, QStringLiteral("**b**  c"), false},
        {"an undo beside hidden markers is never rewritten", bold, 3, {{{3, 0}, QStringLiteral(" ")}}, EditKind::redo,
            std::nullopt, Verdict::allow, {}, false},
        {"a drag-move of a bold span's words takes its asterisks, as a cut does", QStringLiteral("See **strong** end"),
            6, {{{6, 6}, QString()}, {{18, 0}, QStringLiteral("strong")}}, EditKind::dragMove, std::nullopt,
            Verdict::rewrite, QStringLiteral("See  endstrong"), false},
        {"whole lines pasted at a heading's words go in front of its hidden mark", QStringLiteral("# One\n\n# Two\n"),
            9, {{{9, 0}, QStringLiteral("# Moved\n\nText.\n\n")}}, EditKind::paste, std::nullopt, Verdict::rewrite,
            QStringLiteral("# One\n\n# Moved\n\nText.\n\n# Two\n"), false},
        {"words pasted at a heading's words go into the heading", QStringLiteral("# One\n\n# Two\n"), 9,
            {{{9, 0}, QStringLiteral("New ")}}, EditKind::paste, std::nullopt, Verdict::allow, {}, false},
        {"whole lines typed at a heading's words are the typing rules' business", QStringLiteral("# One\n\n# Two\n"), 9,
            {{{9, 0}, QStringLiteral("x\n")}}, EditKind::typing, std::nullopt, Verdict::allow, {}, false},
        {"a drag-move of plain words goes as asked", QStringLiteral("See strong end"), 4,
            {{{4, 6}, QString()}, {{14, 0}, QStringLiteral("strong")}}, EditKind::dragMove, std::nullopt,
            Verdict::allow, {}, false},
    };
    for (const Case& c : cases) {
        test::TestStyler styler;
        const auto engine = test::styledEngine(styler, c.text, c.caret);
        test::FakeHandlers handlers;
        // Given to each row, so the rows that expect `allow` after "- []" show that the handler
        // was not asked, not that it had no answer.
        handlers.space = completeBox;
        // New for each row, so that nothing pending from one decision reaches the next.
        TypingPast typing;
        const EditFilter::Decision decision = EditFilter::decide(
            {c.change, c.kind, c.text, {c.caret, 0}, c.floor, &engine->hiddenMarkdown()}, typing, handlers);
        EXPECT_EQ(decision.verdict, c.verdict) << c.name;
        // Tests for null, not empty: rows without an expected text leave `after` as a null string.
        if (!c.after.isNull()) {
            ASSERT_TRUE(decision.instead) << c.name;
            // The edit is applied to the original text. In the bold row the space asked for at 3
            // goes in at 5, behind the closing asterisks, and gives "**b**  c".
            EXPECT_EQ(decision.instead->applied(c.text), c.after) << c.name;
        }
        EXPECT_EQ(handlers.asked.contains(QStringLiteral("listSpace")), c.asksListSpace) << c.name;
    }
}

// The same space in the same bold word as in the table, where the verdict is `rewrite`. With
// `rewriting` set it has to pass unchanged, or an edit made by a rewrite could be rewritten once
// more.
TEST(EditFilter, TheCoordinatorsOwnEditIsNotRewrittenAgain)
{
    test::TestStyler styler;
    const QString text = QStringLiteral("**b** c");
    const auto engine = test::styledEngine(styler, text, 3);
    test::FakeHandlers handlers;
    TypingPast typing;
    const std::vector<TextReplacement> change{{{3, 0}, QStringLiteral(" ")}};
    EditFilter::Input input{change, EditKind::typing, text, {3, 0}, std::nullopt, &engine->hiddenMarkdown()};
    input.rewriting = true;
    EXPECT_EQ(EditFilter::decide(input, typing, handlers).verdict, Verdict::allow);
    // An allowed edit of this sort must leave no typing state behind for the next key.
    EXPECT_EQ(typing.pending(), std::nullopt);
}

} // namespace
} // namespace bw
