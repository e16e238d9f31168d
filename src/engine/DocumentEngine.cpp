#include "engine/DocumentEngine.h"

#include "layout/TextLayout.h"
#include "platform/Logging.h"
#include "styling/MarkdownStyler.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace bw {

DocumentEngine::DocumentEngine(const QString& text, bool screenplay, std::shared_ptr<MarkdownStyler> styler,
    std::optional<TextRange> selection, std::optional<TextRange> visible)
    : DocumentEngine(MarkdownDocument(text, screenplay), std::move(styler), selection, visible)
{
}

DocumentEngine::DocumentEngine(const MarkdownDocument& document, std::shared_ptr<MarkdownStyler> styler,
    std::optional<TextRange> selection, std::optional<TextRange> visible)
    : m_text(document.text())
    , m_document(document)
    , m_incremental(std::move(styler))
    , m_selection(selection)
    , m_visible(visible)
{
    restyled(std::nullopt, m_text.revision());
}

DocumentEngine::~DocumentEngine() = default;

const HiddenMarkdown& DocumentEngine::hiddenMarkdown() const
{
    if (m_mapCurrent)
        return *m_hiddenMarkdown;
    const auto& screenplay = m_document.screenplay();
    const bool literal = styler().showsMarkdown;
    const std::optional<qsizetype> titleGap
        = screenplay && !literal ? screenplay->titleGap(m_text.length()) : std::nullopt;
    if (m_hiddenMarkdown && m_mapLag) {
        // In order: each stretch is where it stands now, and the map past it moves by its shift.
        for (const MapLag::Stretch& stretch : m_mapLag->stretches())
            m_hiddenMarkdown
                = std::move(*m_hiddenMarkdown).updated(result(), string(), stretch.range, stretch.shift, titleGap);
    } else {
        m_hiddenMarkdown.emplace(result(), string(), literal, screenplay.has_value(), titleGap);
    }
    m_mapLag.reset();
    m_mapCurrent = true;
    return *m_hiddenMarkdown;
}

void DocumentEngine::catchUpMap() const
{
    if (!m_mapCurrent && m_hiddenMarkdown && m_mapLag)
        hiddenMarkdown();
}

void DocumentEngine::noteMapBehind(const std::optional<TextChange>& change, bool partial)
{
    // A pass that found nothing to restyle leaves the map as right, or as far behind, as it was.
    if (!change && m_incremental.lastRestyledRanges.empty())
        return;
    if (!m_hiddenMarkdown || !partial || m_hiddenMarkdown->literal != styler().showsMarkdown) {
        forgetMap();
        return;
    }
    if (!m_mapLag)
        m_mapLag.emplace();
    if (change)
        m_mapLag->follow(*change);
    for (const TextRange range : m_incremental.lastRestyledRanges)
        m_mapLag->add(range);
    m_mapCurrent = false;
}

bool DocumentEngine::restyledWhole() const
{
    const auto& done = m_incremental.lastRestyledRanges;
    return done.size() == 1 && done.front() == TextRange{0, m_text.length()};
}

void DocumentEngine::forgetMap()
{
    m_hiddenMarkdown.reset();
    m_mapCurrent = false;
    m_mapLag.reset();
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

EngineUpdate DocumentEngine::apply(const ProposedChange& change, EditKind kind)
{
    const quint64 revisionBefore = m_text.revision();
    if (!change.fits(m_text.length())) {
        // A change made against another text: making it would cut the wrong characters.
        qCWarning(logDocument) << "A change that does not fit the text was refused";
        return updateSince(revisionBefore);
    }
    record(change, kind);
    const std::optional<TextRange> spanBefore = changedSpan(change);
    if (!spanBefore) {
        m_selection = change.selection.clampedTo(m_text.length());
        return restyled(std::nullopt, revisionBefore);
    }
    // The document and the styler take the span from the first replacement to the last, and read
    // the old text through what the span held.
    const QString replaced = string().mid(spanBefore->location, spanBefore->length);
    letGoOfText();
    std::vector<TextChange> made = m_text.replaceCharacters(change.replacements);
    m_selection = change.selection.clampedTo(m_text.length());
    qsizetype growth = 0;
    for (const TextChange& one : made)
        growth += one.changeInLength();
    const TextChange span{{spanBefore->location, spanBefore->length + growth}, spanBefore->length, 0, true};
    m_document = m_document.updated(string(), span, replaced);
    EngineUpdate update = restyled(span, revisionBefore);
    update.textChanges = std::move(made);
    return update;
}

std::optional<TextRange> DocumentEngine::changedSpan(const ProposedChange& change)
{
    std::optional<TextRange> span;
    for (const auto& r : change.replacements)
        if (!r.range.isEmpty() || !r.replacement.isEmpty())
            span = span ? span->unionWith(r.range) : r.range;
    return span;
}

void DocumentEngine::letGoOfText()
{
    // The map is built afresh or updated from the new text after the change; the styler's last
    // document is this one, shared, and is taken back once the document let go.
    if (m_hiddenMarkdown)
        m_hiddenMarkdown->text = QString();
    std::optional<MarkdownDocument>& styled = m_incremental.styledDocument;
    const bool styledThis = styled && styled->revision() == m_document.revision();
    if (styledThis)
        styled.reset();
    m_document.releaseText();
    if (styledThis)
        styled = m_document;
}

void DocumentEngine::record(const ProposedChange& change, EditKind kind)
{
    switch (kind) {
    case EditKind::undo:
        if (m_history.canUndo())
            m_history.undone();
        return;
    case EditKind::redo:
        if (m_history.canRedo())
            m_history.redone();
        return;
    case EditKind::reload:
        m_history.clear();
        return;
    default:
        // Recorded from the text as it still is: no copy of it is taken.
        if (!change.movesOnly())
            m_history.record(change.replacements, string(), kind, m_selection.value_or(TextRange{}), change.selection);
    }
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

EngineUpdate DocumentEngine::refitToColumn()
{
    // A pass still being sliced takes the new width with the rest.
    if (!m_pending.empty() || !m_incremental.canRefitToColumn(m_document, caret()))
        return restyle();
    const quint64 revisionBefore = m_text.revision();
    forgetMap();
    m_text.beginEditing();
    m_incremental.refitToColumn(m_text, m_document, caret());
    noteRestyled();
    m_text.endEditing();
    return updateSince(revisionBefore);
}

void DocumentEngine::invalidate()
{
    m_incremental.invalidate();
}

std::optional<qsizetype> DocumentEngine::caret() const
{
    return m_selection ? std::optional(m_selection->location) : std::nullopt;
}

void DocumentEngine::setVisibleRange(std::optional<TextRange> range)
{
    m_visible = range;
}

EngineUpdate DocumentEngine::styleSlice(double milliseconds)
{
    const quint64 revisionBefore = m_text.revision();
    const auto start = m_sliceClock();
    std::vector<TextRange> restyled;
    m_text.beginEditing();
    while (!m_pending.empty()) {
        TextRange next = nextSlice();
        next.length = std::min(next.length, sliceStep);
        m_incremental.restyleAround(m_text, m_document, caret(), {next});
        noteMapBehind(std::nullopt, !restyledWhole());
        const std::vector<TextRange> before = m_pending;
        noteRestyled();
        if (m_pending == before) {
            // Nothing left that blocks hold: style what remains at once.
            m_incremental.restyle(m_text, m_document, caret(), std::nullopt);
            noteMapBehind(std::nullopt, !restyledWhole());
            noteRestyled();
        }
        restyled.insert(restyled.end(), m_incremental.lastRestyledRanges.begin(),
            m_incremental.lastRestyledRanges.end());
        const std::chrono::duration<double, std::milli> spent = m_sliceClock() - start;
        if (spent.count() >= milliseconds)
            break;
    }
    m_text.endEditing();
    EngineUpdate update = updateSince(revisionBefore);
    update.restyled = std::move(restyled);
    return update;
}

TextRange DocumentEngine::nextSlice() const
{
    // What the screen shows now first: the writer may have scrolled since the pass began.
    if (m_visible) {
        const TextRange visible = m_visible->clampedTo(m_text.length());
        for (const TextRange range : m_pending) {
            const qsizetype start = std::max(range.location, visible.location);
            const qsizetype end = std::min(range.max(), visible.max());
            if (start < end)
                return {start, end - start};
        }
    }
    return m_pending.front();
}

void DocumentEngine::movePending(const TextChange& change)
{
    for (TextRange& range : m_pending) {
        if (range.max() < change.range.location)
            continue;
        if (range.location > change.oldEnd()) {
            range.location += change.changeInLength();
            continue;
        }
        // Stale text the change cut into stays stale, with what the change put there.
        const qsizetype end = std::max(range.max() + change.changeInLength(), change.range.max());
        range.location = std::min(range.location, change.range.location);
        range.length = end - range.location;
    }
}

void DocumentEngine::addPending(TextRange range)
{
    m_pending.push_back(range);
    std::sort(m_pending.begin(), m_pending.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    std::vector<TextRange> merged;
    for (const TextRange next : m_pending) {
        if (!merged.empty() && next.location <= merged.back().max())
            merged.back() = merged.back().unionWith(next);
        else
            merged.push_back(next);
    }
    m_pending = std::move(merged);
}

void DocumentEngine::noteRestyled()
{
    const std::vector<TextRange>& done = m_incremental.lastRestyledRanges;
    std::vector<TextRange> left;
    for (TextRange range : m_pending) {
        for (const TextRange scope : done) {
            if (scope.max() <= range.location || scope.location >= range.max())
                continue;
            if (scope.location > range.location)
                left.push_back({range.location, scope.location - range.location});
            const qsizetype end = range.max();
            range.location = std::min(scope.max(), end);
            range.length = end - range.location;
        }
        if (range.length > 0)
            left.push_back(range);
    }
    m_pending = std::move(left);
    if (m_layout)
        invalidateChangedSubstitutions();
}

void DocumentEngine::invalidateChangedSubstitutions()
{
    // The layout follows the text's own changes; only substituted glyphs are drawn from outside it.
    const std::vector<TextRange>& done = m_incremental.lastRestyledRanges;
    if (done.size() == 1 && done.front() == TextRange{0, m_text.length()}) {
        m_layout->invalidate(done.front());
        return;
    }
    const GlyphSubstitutions& now = result().glyphSubstitutions;
    const auto& before = m_incremental.replacedSubstitutions;
    for (const TextRange scope : done) {
        std::vector<std::pair<qsizetype, char16_t>> was;
        for (const auto& entry : before)
            if (scope.contains(entry.first))
                was.push_back(entry);
        std::vector<std::pair<qsizetype, char16_t>> is(
            now.lower_bound(scope.location), now.lower_bound(scope.max()));
        std::vector<std::pair<qsizetype, char16_t>> differing;
        std::set_symmetric_difference(
            was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(differing));
        for (const auto& entry : differing)
            m_layout->invalidate({entry.first, 1});
    }
}

EngineUpdate DocumentEngine::restyled(std::optional<TextChange> change, quint64 revisionBefore)
{
    if (change)
        movePending(*change);
    // One batch, so that only attributes that come out different are logged.
    m_text.beginEditing();
    bool partial = false;
    if (m_visible && m_incremental.needsFullPass(m_document)) {
        // What is on screen (and what was just typed) first; the rest follows in slices.
        std::vector<TextRange> first{m_visible->clampedTo(m_text.length())};
        if (change)
            first.push_back(change->range);
        m_incremental.restyleAround(m_text, m_document, caret(), first, change);
        m_pending = {{0, m_text.length()}};
    } else if (m_visible && change && change->range.length > longChange) {
        // A paste or an undo of a whole chapter is styled as a full pass is: what is on screen, the
        // caret and the change's edges first, and the rest of the change in slices.
        std::vector<TextRange> first{
            m_visible->clampedTo(m_text.length()), {change->range.location, 0}, {change->range.max(), 0}};
        if (const auto at = caret())
            first.push_back({*at, 0});
        m_incremental.restyleAround(m_text, m_document, caret(), first, change);
        addPending(change->range);
    } else {
        m_incremental.restyle(m_text, m_document, caret(), change);
        partial = !restyledWhole();
    }
    noteMapBehind(change, partial);
    noteRestyled();
    m_text.endEditing();
    return updateSince(revisionBefore);
}

EngineUpdate DocumentEngine::updateSince(quint64 revisionBefore) const
{
    EngineUpdate update;
    update.revision = m_text.revision();
    update.changes = m_text.changesSince(revisionBefore)
                         .value_or(std::vector<TextChange>{{{0, m_text.length()}, m_text.length(), update.revision, true}});
    update.restyled = m_incremental.lastRestyledRanges;
    update.placementsChanged = m_incremental.placementsChanged;
    update.selection = m_selection;
    return update;
}

} // namespace bw
