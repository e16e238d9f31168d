/*
 * Records text changes as undo steps, folding a run of typing or of deletions into one step, and
 * moves steps between the undo and redo lists. undone and redone only shift the newest step
 * across: they leave the text alone and need a step to be there.
 */
#include "editor/view/UndoStack.h"

#include "text/LineRule.h"
#include "text/StepCounts.h"

#include <algorithm>

namespace bw {

namespace {

bool typesLineBreak(const std::vector<TextReplacement>& replacements)
{
    return std::any_of(replacements.begin(), replacements.end(), [](const TextReplacement& r) {
        return std::any_of(r.replacement.begin(), r.replacement.end(), [](QChar c) { return LineRule::isLineTerminator(c); });
    });
}

bool folds(TextChangeKind kind)
{
    return kind == TextChangeKind::typing || kind == TextChangeKind::inputMethod || kind == TextChangeKind::deletion;
}

bool typed(TextChangeKind kind)
{
    return kind == TextChangeKind::typing || kind == TextChangeKind::inputMethod;
}

} // namespace

bool UndoStack::continuesRun(
    TextChangeKind previous, TextChangeKind kind, const std::vector<TextReplacement>& replacements)
{
    // Input method text continues a typing run, but a deletion after typing starts a new step.
    if (!folds(kind) || !folds(previous) || typed(kind) != typed(previous))
        return false;
    return !typesLineBreak(replacements);
}

void UndoStack::record(const std::vector<TextReplacement>& replacements, const QString& text, TextChangeKind kind,
    TextRange selectionBefore, TextRange selectionAfter)
{
    BW_COUNT_STEP("inverse");
    m_redo.clear();
    if (m_runOpen && !m_undo.empty() && continuesRun(m_undo.back().kind, kind, replacements))
        m_undo.back().fold(replacements, text, selectionAfter);
    else
        m_undo.push_back(UndoStep::of(replacements, text, kind, selectionBefore, selectionAfter));
    // A change with a line break stands alone: it joins no earlier run, and the next change cannot
    // join it.
    m_runOpen = folds(kind) && !typesLineBreak(replacements);
}

void UndoStack::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_runOpen = false;
}

void UndoStack::undone()
{
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    // Typing after an undo must not fold into the older step now on top.
    m_runOpen = false;
}

void UndoStack::redone()
{
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    m_runOpen = false;
}

} // namespace bw
