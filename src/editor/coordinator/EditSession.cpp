#include "editor/coordinator/EditSession.h"

#include "editor/coordinator/SelectionMapping.h"
#include "engine/DocumentEngine.h"
#include "engine/TypingPast.h"
#include "text/ComposedCharacters.h"

#include <algorithm>

namespace bw {

namespace {

bool splitsSurrogatePair(const QString& text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate()
        && text.at(position).isLowSurrogate();
}

void merge(EngineUpdate& into, EngineUpdate&& later)
{
    into.revision = later.revision;
    into.changes.insert(into.changes.end(), later.changes.begin(), later.changes.end());
    into.restyled.insert(into.restyled.end(), later.restyled.begin(), later.restyled.end());
    into.placementsChanged |= later.placementsChanged;
    into.selection = later.selection;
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
    const QString& text = m_engine.string();
    // The edit a rule makes in place of a change is its own: the rules ask again only whether it
    // may be made where it is, and what a space it types starts.
    for (;;) {
        const EditFilter::Decision decision = EditFilter::decide(
            {change.replacements, kind, text, scene.selection, scene.floor, scene.map, own}, m_typing, m_handlers);
        if (decision.verdict == Verdict::allow)
            return {DecidedChange{std::move(change), kind}, false, own};
        if (decision.verdict == Verdict::refuse)
            return {std::nullopt, kind != EditKind::undo && kind != EditKind::redo, own};
        if (!fits(text, *decision.instead))
            return {std::nullopt, true, own};
        change = *decision.instead;
        if (decision.verdict == Verdict::apply)
            kind = EditKind::command;
        own = true;
        if (change.movesOnly())
            return {DecidedChange{{{}, change.selection}, kind}, false, own};
    }
}

EditSession::Step EditSession::make(const Scene& scene, const Outcome& outcome)
{
    const auto& [change, kind] = *outcome.decided;
    const bool stands = outcome.own || kind == EditKind::undo || kind == EditKind::redo || kind == EditKind::typing
        || kind == EditKind::inputMethod;
    // One with empty replacements still runs as a change: the document is written, the text shown.
    if (change.replacements.empty())
        return select(scene, change.selection, stands);
    Step step;
    step.presentation = Presentation::ofChange(m_engine.string(), change.replacements, kind);
    step.update = m_engine.apply(change, kind);
    // The pending style holds absolute positions: any change it did not answer ends it.
    for (const TextReplacement& made : change.replacements)
        m_typing.textChanged(made.range, made.replacement);
    // The hidden markup of the text before the change says nothing of the text after it. A caret
    // the change leaves where it stood (a ticked task box) stays there.
    const TextRange kept = placed(scene, change.selection, nullptr);
    const TextRange selection = change.selection == scene.selection ? kept : pastLineMark(kept, scene.map != nullptr);
    takeSelection(step, selection);
    return step;
}

EditSession::Step EditSession::select(const Scene& scene, TextRange selection, bool stands)
{
    Step step;
    const TextRange chosen = stands ? pastLineMark(placed(scene, selection, nullptr), scene.map != nullptr)
                                    : placed(scene, selection, scene.map);
    if (chosen != scene.selection)
        m_engine.endEditRun();
    step.update.revision = m_engine.text().revision();
    step.presentation.revealCaret = true;
    takeSelection(step, chosen);
    return step;
}

TextRange EditSession::placed(const Scene& scene, TextRange selection, const HiddenMarkdown* map) const
{
    const QString& text = m_engine.string();
    selection = selection.clampedTo(text.size());
    const qsizetype start = ComposedCharacters::sequenceStart(text, selection.location);
    selection = {start, ComposedCharacters::sequenceStart(text, selection.max()) - start};
    return SelectionMapping::map({scene.selection, selection, map, scene.extendingByCharacter, scene.floor})
        .clampedTo(text.size());
}

TextRange EditSession::pastLineMark(TextRange selection, bool mapped) const
{
    const QString& text = m_engine.string();
    const qsizetype caret = selection.location;
    // Most carets stand inside a line: the map of the text as it is now is built for no other.
    if (!mapped || !selection.isEmpty() || (caret > 0 && text[caret - 1] != u'\n'))
        return selection;
    const std::optional<TextRange> mark = m_engine.hiddenMarkdown().run(caret);
    if (!mark || mark->location != caret)
        return selection;
    return {mark->max(), 0};
}

void EditSession::takeSelection(Step& step, TextRange selection)
{
    if (m_engine.selection() != selection)
        merge(step.update, m_engine.select(selection));
    m_typing.selectionChanged(selection);
    step.presentation.selection = selection;
}

} // namespace bw
