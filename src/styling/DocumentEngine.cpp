/*
 * Takes an edit, selection move or settings change through restyled(), which drops the
 * hidden-markup map, styles inside one editing batch, invalidates the layout of the restyled
 * ranges and gathers the EngineUpdate. apply() changes the text first, then the parsed document,
 * then the styling, because each step reads the one before. The map and the layout are built on
 * demand; the layout lives on across steps, while the map is dropped by each.
 */
#include "styling/DocumentEngine.h"

#include "platform/TextLayout.h"
#include "styling/MarkdownStyler.h"

namespace bw {

DocumentEngine::DocumentEngine(const QString& text, bool screenplay, std::shared_ptr<MarkdownStyler> styler,
    std::optional<TextRange> selection)
    : m_text(text)
    , m_document(text, screenplay)
    , m_incremental(std::move(styler))
    , m_selection(selection)
{
    // The returned update is dropped: this pass is run so that result() is filled once the engine
    // exists.
    restyled(std::nullopt, m_text.revision());
}

DocumentEngine::~DocumentEngine() = default;

const HiddenMarkdown& DocumentEngine::hiddenMarkdown() const
{
    if (!m_hiddenMarkdown) {
        const auto& screenplay = m_document.screenplay();
        const bool literal = styler().showsMarkdown;
        // The title gap is asked for only when a screenplay's markup is hidden.
        m_hiddenMarkdown.emplace(result(), string(), literal, screenplay.has_value(),
            screenplay && !literal ? screenplay->titleGap(m_text.length()) : std::nullopt);
    }
    return *m_hiddenMarkdown;
}

TextLayout& DocumentEngine::layout()
{
    if (!m_layout) {
        m_layout = std::make_unique<TextLayout>(&m_text);
        m_layout->setDefaultFont(styler().theme.bodyFont);
        // The map lives in the styler's result, which each pass rewrites in place.
        m_layout->setGlyphSubstitutions(&result().glyphSubstitutions);
    }
    return *m_layout;
}

EngineUpdate DocumentEngine::apply(const ProposedChange& change)
{
    const quint64 revisionBefore = m_text.revision();
    const TextRange selectionBefore = m_selection.value_or(TextRange{});
    // Taken before the loop, while the text still holds what the replacements will remove.
    ProposedChange undo = change.inverse(string(), selectionBefore);
    std::vector<TextChange> made;
    // From the last replacement back, so that the ranges of the earlier ones still hold.
    for (auto r = change.replacements.rbegin(); r != change.replacements.rend(); ++r) {
        if (r->range.isEmpty() && r->replacement.isEmpty())
            continue;
        m_text.replaceCharacters(r->range, r->replacement);
        made.push_back({{r->range.location, r->replacement.size()}, r->range.length, m_text.revision(), true});
    }
    m_selection = change.selection.clampedTo(m_text.length());
    // Nothing was replaced, so only the selection moved and undoing restores just that.
    if (made.empty()) {
        EngineUpdate update = restyled(std::nullopt, revisionBefore);
        update.undo = ProposedChange::selecting(selectionBefore);
        return update;
    }
    // The document and the styler take the span from the first replacement to the last.
    const TextChange& first = made.back();
    const TextChange& last = made.front();
    // With {2, 1} replaced by "abc" and {10, 4} by nothing, growth is 2 - 4 = -2 and the old end
    // is 14. The span is then {2, 10} in the new text for 12 old characters. The last replacement
    // was made first, so its range still counts in the old text.
    qsizetype growth = 0;
    for (const TextChange& one : made)
        growth += one.changeInLength();
    const qsizetype oldEnd = last.oldEnd();
    const TextChange span{{first.range.location, oldEnd - first.range.location + growth},
        oldEnd - first.range.location, 0, true};
    m_document = m_document.updated(string(), span);
    EngineUpdate update = restyled(span, revisionBefore);
    update.textChanges = std::move(made);
    update.undo = std::move(undo);
    return update;
}

EngineUpdate DocumentEngine::select(std::optional<TextRange> selection)
{
    m_selection = selection ? std::optional(selection->clampedTo(m_text.length())) : std::nullopt;
    return restyled(std::nullopt, m_text.revision());
}

EngineUpdate DocumentEngine::restyle()
{
    return restyled(std::nullopt, m_text.revision());
}

void DocumentEngine::invalidate()
{
    m_incremental.invalidate();
}

std::optional<qsizetype> DocumentEngine::caret() const
{
    return m_selection ? std::optional(m_selection->location) : std::nullopt;
}

EngineUpdate DocumentEngine::restyled(std::optional<TextChange> change, quint64 revisionBefore)
{
    m_hiddenMarkdown.reset();
    // One batch, so that only attributes that come out different are logged.
    m_text.beginEditing();
    m_incremental.restyle(m_text, m_document, caret(), change);
    m_text.endEditing();
    // Without a layout there is nothing to invalidate; one made later starts from the current
    // text.
    if (m_layout)
        for (const TextRange range : m_incremental.lastRestyledRanges)
            m_layout->invalidate(range.clampedTo(m_text.length()));
    EngineUpdate update;
    update.revision = m_text.revision();
    // When the log cannot answer from that revision, the whole text is reported as changed.
    update.changes = m_text.changesSince(revisionBefore)
                         .value_or(std::vector<TextChange>{{{0, m_text.length()}, m_text.length(), update.revision, true}});
    update.restyled = m_incremental.lastRestyledRanges;
    update.placementsChanged = m_incremental.placementsChanged;
    return update;
}

} // namespace bw
