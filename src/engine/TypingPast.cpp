/*
 * Holds a pending style from one keystroke to the next. keystroke() proposes an edit and remembers
 * it, so that textChanged() can tell it from other changes and keep the hold; selectionChanged()
 * then keeps it only while the caret stands at its end. Formatting commands shorten or replace the
 * hold through releases() and closes().
 */
#include "engine/TypingPast.h"

namespace bw {

std::optional<ProposedChange> TypingPast::keystroke(
    const HiddenMarkdown& map, const QString& typing, TextRange at, TextRange selection)
{
    m_answered.reset();
    // The hold is taken out first, so it is gone unless one of the two branches sets a new one.
    if (const auto held = std::exchange(m_pending, std::nullopt)) {
        if (auto continued = HiddenMarkdown::continuing(*held, typing, at, map.text)) {
            m_pending = continued->second;
            m_answered = continued->first;
            return continued->first;
        }
    }
    if (auto leaving = map.leavingStyle(typing, at, selection)) {
        m_pending = leaving->second;
        m_answered = leaving->first;
        return leaving->first;
    }
    return std::nullopt;
}

void TypingPast::textChanged(TextRange range, const QString& replacement)
{
    if (m_answered && m_answered->replacements == std::vector<TextReplacement>{{range, replacement}}) {
        // An answer counts once: the same change made again drops the hold.
        m_answered.reset();
        return;
    }
    drop();
}

void TypingPast::selectionChanged(TextRange selection)
{
    if (m_pending && !(selection.isEmpty() && selection.location == m_pending->end))
        drop();
}

bool TypingPast::releases(const QString& marker, const QString& text)
{
    if (!m_pending)
        return false;
    const TextRange marks = m_pending->marks;
    if (!HiddenMarkdown::PendingStyle::holds(text.mid(marks.location, marks.length), marker))
        return false;
    // The styles that close after the released one stay held: "***" without "*" holds "**".
    const qsizetype rest = marks.length - marker.size();
    // Releasing "*" from "***" at 10 leaves 2 marks, from 13 - 2 = 11.
    if (rest > 0)
        m_pending->marks = {marks.max() - rest, rest};
    else
        drop();
    return true;
}

std::optional<qsizetype> TypingPast::closes(const HiddenMarkdown& map, const QString& marker, TextRange selection)
{
    auto closing = map.closingStyle(marker, selection);
    if (!closing)
        return std::nullopt;
    drop();
    m_pending = closing;
    return closing->end;
}

void TypingPast::drop()
{
    m_pending.reset();
    m_answered.reset();
}

} // namespace bw
