/*
 * Records edits in an EditHistory and checks that undoing and redoing them gives back the exact
 * texts, selections and step counts. The caller keeps the text itself: it passes the text to
 * record, applies the change that a step answers, and then calls undone or redone to move on. The
 * folding cases share one parameterised test, in which run fills the history and works out the
 * final text. The other tests each check one rule: where a run ends, which selections a folded
 * step keeps, and that EditStep::of agrees with EditStep::fold.
 */
#include "engine/EditHistory.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Makes the changes one after another on text, recording each, and answers the text.
QString run(EditHistory& stack, QString text, const std::vector<std::pair<std::vector<TextReplacement>, EditKind>>& changes)
{
    for (const auto& [replacements, kind] : changes) {
        const ProposedChange change{replacements, {}};
        // The replacements' ranges count in the text as it stands before the change, so record has
        // to see that text, ahead of the assignment below.
        stack.record(replacements, text, kind, {}, {});
        text = change.applied(text);
    }
    return text;
}

// One sequence of changes and the number of undo steps it folds into. A later change counts in the
// text the earlier ones left, but the ranges within one change all count in the text before it: in
// rewrittenKeystroke, {4, 2} is the closing "**" of "**ab**", although {0, 2} is removed by the
// same change.
struct FoldCase {
    const char* name;
    QString start;
    std::vector<std::pair<std::vector<TextReplacement>, EditKind>> changes;
    size_t steps;
};

class UndoFolding : public ::testing::TestWithParam<FoldCase> {};

// Every case undoes step by step back to where it started, and redoes forward to where it ended.
TEST_P(UndoFolding, UndoesAndRedoesExactly)
{
    const FoldCase& c = GetParam();
    EditHistory stack;
    const QString end = run(stack, c.start, c.changes);
    QString text = end;
    size_t steps = 0;
    while (const EditStep* step = stack.nextUndo()) {
        const ProposedChange undo = step->undoChange();
        ASSERT_TRUE(undo.fits(text.size()));
        text = undo.applied(text);
        // Asking for the next step leaves it in place; undone is what moves past it. Without this
        // call the loop would meet the same step again and not end.
        stack.undone();
        ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(text, c.start);
    while (const EditStep* step = stack.nextRedo()) {
        text = step->redoChange().applied(text);
        stack.redone();
    }
    EXPECT_EQ(text, end);
}

constexpr auto typing = EditKind::typing;
constexpr auto deletion = EditKind::deletion;

INSTANTIATE_TEST_SUITE_P(Cases, UndoFolding,
    ::testing::Values(
        FoldCase{"typedCharacters", "ab",
            {{{{{1, 0}, "x"}}, typing}, {{{{2, 0}, "y"}}, typing}, {{{{3, 0}, "z"}}, typing}}, 1},
        // The delegate rewrote a keystroke: it replaced hidden markup around the caret as well.
        FoldCase{"rewrittenKeystroke", "**b**",
            {{{{{2, 0}, "a"}}, typing}, {{{{0, 2}, ""}, {{4, 2}, "c"}}, typing}, {{{{3, 0}, "d"}}, typing}}, 1},
        FoldCase{"backspaces", "hello",
            {{{{{4, 1}, ""}}, deletion}, {{{{3, 1}, ""}}, deletion}, {{{{2, 1}, ""}}, deletion}}, 1},
        FoldCase{"forwardDeletes", "hello", {{{{{1, 1}, ""}}, deletion}, {{{{1, 1}, ""}}, deletion}}, 1},
        // A typed line break stands alone and ends the run.
        FoldCase{"lineBreak", "",
            {{{{{0, 0}, "a"}}, typing}, {{{{1, 0}, "\n"}}, typing}, {{{{2, 0}, "b"}}, typing}}, 3},
        FoldCase{"typingThenDeleting", "",
            {{{{{0, 0}, "ab"}}, typing}, {{{{1, 1}, ""}}, deletion}, {{{{1, 0}, "c"}}, typing}}, 3},
        FoldCase{"dragMove", "one two", {{{{{0, 0}, "two"}, {{3, 4}, ""}}, EditKind::dragMove}}, 1},
        FoldCase{"pastes", "", {{{{{0, 0}, "a"}}, EditKind::paste}, {{{{1, 0}, "b"}}, EditKind::paste}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditHistory, EndingTheRunStartsANewStep)
{
    EditHistory stack;
    stack.record({{{0, 0}, "hello"}}, "", typing, {0, 0}, {5, 0});
    stack.endRun();
    stack.record({{{5, 0}, " world"}}, "hello", typing, {5, 0}, {11, 0});
    // The text is "hello world" by now, so undoing the second step removes the six characters from
    // 5 on and puts the caret back at 5, where that record began.
    EXPECT_EQ(stack.nextUndo()->undoChange(), ProposedChange::replacing({5, 6}, "", TextRange{5, 0}));
    stack.undone();
    ASSERT_TRUE(stack.canUndo());
    EXPECT_EQ(stack.nextUndo()->undoChange(), ProposedChange::replacing({0, 5}, "", TextRange{0, 0}));
}

TEST(EditHistory, KeepsTheSelectionBeforeTheRunAndAfterItsLastChange)
{
    EditHistory stack;
    stack.record({{{2, 0}, "a"}}, "xy", typing, {1, 1}, {3, 0});
    stack.record({{{3, 0}, "b"}}, "xya", typing, {3, 0}, {4, 0});
    // The two changes fold into one step, which takes its earlier selection from the first record
    // and its later selection from the second.
    EXPECT_EQ(stack.nextUndo()->selectionBefore, (TextRange{1, 1}));
    EXPECT_EQ(stack.nextUndo()->selectionAfter, (TextRange{4, 0}));
}

// A change's pieces are made in one pass; they must be the pieces folding each replacement in
// would give.
TEST(EditStep, AChangeMakesThePiecesFoldingItsReplacementsWouldMake)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<TextReplacement> replacements;
    };
    std::vector<TextReplacement> many;
    QString longText;
    // Each round adds eight characters and replaces the "the" that starts four into them, so the
    // ranges start at 4, 12, 20 and so on, ascending and apart. Odd rounds put in capitals, even
    // ones delete.
    for (int i = 0; i < 300; ++i) {
        many.push_back({{longText.size() + 4, 3}, i % 2 ? "THE" : ""});
        longText += QStringLiteral("and the ");
    }
    const Case cases[] = {
        {"apart", "one two three", {{{0, 3}, "1"}, {{8, 5}, "3"}}},
        {"touching", "one two three", {{{0, 4}, "1"}, {{4, 3}, "2"}, {{7, 0}, "+"}}},
        {"insertionsAtOnePlace", "ab", {{{1, 0}, "x"}, {{1, 0}, "y"}, {{1, 1}, "z"}}},
        {"atBothEnds", "middle", {{{0, 0}, "<"}, {{6, 0}, ">"}}},
        {"many", longText, many},
    };
    for (const Case& c : cases) {
        const EditStep step = EditStep::of(c.replacements, c.text, EditKind::command, {0, 0}, {1, 0});
        EditStep folded;
        // fold takes neither a kind nor an earlier selection, so the kind is set by hand.
        folded.kind = EditKind::command;
        folded.fold(c.replacements, c.text, {1, 0});
        EXPECT_EQ(step, folded) << c.name;
        const QString after = ProposedChange{c.replacements, {}}.applied(c.text);
        EXPECT_EQ(step.undoChange().applied(after), c.text) << c.name;
        EXPECT_EQ(step.redoChange().applied(c.text), after) << c.name;
    }
}

} // namespace
} // namespace bw
