#include "editor/coordinator/EditSession.h"

#include <algorithm>

namespace bw {

namespace {

bool splitsSurrogatePair(const QString& text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate()
        && text.at(position).isLowSurrogate();
}

} // namespace

bool EditSession::fits(const QString& text, const ProposedChange& edit)
{
    if (!edit.fits(text.size()))
        return false;
    return std::none_of(edit.replacements.begin(), edit.replacements.end(), [&](const TextReplacement& r) {
        return splitsSurrogatePair(text, r.range.location) || splitsSurrogatePair(text, r.range.max());
    });
}

EditSession::Outcome EditSession::decide(const Scene& scene, ProposedChange change, EditKind kind, bool own) const
{
    using Verdict = EditFilter::Decision::Verdict;
    // The edit a rule makes in place of a change is its own: the rules ask again only whether it
    // may be made where it is, and what a space it types starts.
    for (;;) {
        const EditFilter::Decision decision = EditFilter::decide(
            {change.replacements, kind, scene.text, scene.selection, scene.floor, scene.map, own}, m_typing, m_handlers);
        if (decision.verdict == Verdict::allow)
            return {DecidedChange{std::move(change), kind}, false, own};
        if (decision.verdict == Verdict::refuse)
            return {std::nullopt, kind != EditKind::undo && kind != EditKind::redo, own};
        if (!fits(scene.text, *decision.instead))
            return {std::nullopt, true, own};
        change = *decision.instead;
        if (decision.verdict == Verdict::apply)
            kind = EditKind::command;
        own = true;
        if (change.movesOnly())
            return {DecidedChange{{{}, change.selection}, kind}, false, own};
    }
}

} // namespace bw
