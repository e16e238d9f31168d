/*
 * Keeps undo and redo steps on two stacks, newest at the back, and folds a change into the last
 * undo step while a run is open.
 */
#include "engine/EditHistory.h"

#include "text/LineRule.h"
#include "text/StepCounts.h"

#include <algorithm>

namespace bw {

namespace {

// Looks only at the text put in, so deleting a line break does not end a run of deletions.
bool typesLineBreak(const std::vector<TextReplacement>& replacements)
{
    return std::any_of(replacements.begin(), replacements.end(), [](const TextReplacement& r) {
        return std::any_of(r.replacement.begin(), r.replacement.end(), [](QChar c) { return LineRule::isLineTerminator(c); });
    });
}

bool folds(EditKind kind)
{
    return kind == EditKind::typing || kind == EditKind::inputMethod || kind == EditKind::deletion;
}

bool typed(EditKind kind)
{
    return kind == EditKind::typing || kind == EditKind::inputMethod;
}

} // namespace

bool EditHistory::continuesRun(
    EditKind previous, EditKind kind, const std::vector<TextReplacement>& replacements)
{
    // Typing and input method text share a run; a deletion after either starts a new step.
    if (!folds(kind) || !folds(previous) || typed(kind) != typed(previous))
        return false;
    return !typesLineBreak(replacements);
}

void EditHistory::record(const std::vector<TextReplacement>& replacements, const QString& text, EditKind kind,
    TextRange selectionBefore, TextRange selectionAfter)
{
    BW_COUNT_STEP("inverse");
    m_redo.clear();
    if (m_runOpen && !m_undo.empty() && continuesRun(m_undo.back().kind, kind, replacements))
        m_undo.back().fold(replacements, text, selectionAfter);
    else
        m_undo.push_back(EditStep::of(replacements, text, kind, selectionBefore, selectionAfter));
    // A typed line break neither joins the run before it nor leaves one open.
    m_runOpen = folds(kind) && !typesLineBreak(replacements);
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_runOpen = false;
}

// Needs a non-empty undo stack, so the engine asks canUndo() first.
void EditHistory::undone()
{
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    m_runOpen = false;
}

void EditHistory::redone()
{
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    // Typing after a redo must not fold into the step just brought back.
    m_runOpen = false;
}

} // namespace bw
