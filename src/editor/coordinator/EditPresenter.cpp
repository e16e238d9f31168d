#include "editor/coordinator/EditPresenter.h"

#include "analytics/UsageData.h"
#include "canvas/TextCanvas.h"
#include "commands/DocumentOutline.h"
#include "editor/completion/CompletionOffers.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorHooks.h"
#include "editor/screenplay/PageMarkers.h"
#include "editor/view/PresentedView.h"
#include "engine/DocumentEngine.h"
#include "engine/RangeCarrier.h"
#include "layout/TextLayout.h"
#include "styling/Checkbox.h"
#include "text/StepCounts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace bw {

namespace {

// Makes a canvas list the value and adds to changed the ranges of the entries that differ, between
// the entries both lists start and end with.
template <typename T, typename Values, typename RangeOf>
void assign(std::vector<T>& field, const Values& value, std::vector<TextRange>& changed, RangeOf rangeOf)
{
    auto [fieldFirst, valueFirst] = std::mismatch(field.begin(), field.end(), value.begin(), value.end());
    if (fieldFirst == field.end() && valueFirst == value.end())
        return;
    auto fieldLast = field.end();
    auto valueLast = value.end();
    while (fieldLast != fieldFirst && valueLast != valueFirst && *(fieldLast - 1) == *(valueLast - 1)) {
        --fieldLast;
        --valueLast;
    }
    for (auto entry = fieldFirst; entry != fieldLast; ++entry)
        changed.push_back(rangeOf(*entry));
    for (auto entry = valueFirst; entry != valueLast; ++entry)
        changed.push_back(rangeOf(*entry));
    // Only the entries between replace theirs: the rest of a long list stays where it is.
    field.insert(field.erase(fieldFirst, fieldLast), valueFirst, valueLast);
}

bool isFormula(const MathPlacement& placement)
{
    return placement.url.scheme() == QStringLiteral("brellonwick-math");
}

// Moves the items after the span of a step's replacements with the text and drops those it
// touched, as the engine's result does when nothing drawn changed but by moving.
struct PlacementCarry {
    RangeCarrier carrier;

    static PlacementCarry of(const std::vector<TextChange>& changes)
    {
        static const std::vector<TextRange> noScopes;
        RangeCarrier carrier{std::numeric_limits<qsizetype>::max(), 0, 0, noScopes};
        for (const TextChange& change : changes) {
            carrier.start = std::min(carrier.start, change.range.location);
            carrier.oldEnd = std::max(carrier.oldEnd, change.oldEnd());
            carrier.delta += change.changeInLength();
        }
        return {carrier};
    }

    // Adds to dropped where the items the span touches stand in the text after it. The items are
    // sorted by location; unless they nest, their ends are too.
    template <typename T, typename RangeOf>
    void carry(std::vector<T>& items, RangeOf rangeOf, std::vector<TextRange>& dropped, bool nested = false) const
    {
        auto item = nested ? items.begin() : std::partition_point(items.begin(), items.end(), [&](T& entry) {
            return rangeOf(entry).max() <= carrier.start;
        });
        for (; item != items.end() && rangeOf(*item).location < carrier.oldEnd; ++item) {
            const TextRange range = rangeOf(*item);
            if (carrier.acrossEdit(range))
                continue;
            const qsizetype start = std::min(range.location, carrier.start);
            dropped.push_back({start, std::max(carrier.start, range.max() + carrier.delta) - start});
        }
        carrier.carry(items, rangeOf);
    }
};

constexpr auto itself = [](auto& range) -> auto& { return range; };
constexpr auto rangeField = [](auto& item) -> auto& { return item.range; };

// Moves the canvas's placements with the text; adds to dropped where those the span touched stood.
void carryPlacements(TextCanvas& canvas, const PlacementCarry& span, std::vector<TextRange>& dropped)
{
    span.carry(canvas.checkboxHitRanges, itself, dropped);
    span.carry(canvas.thematicBreakRanges, itself, dropped);
    span.carry(canvas.codeBlockRanges, itself, dropped);
    span.carry(canvas.imagePlacements, rangeField, dropped);
    span.carry(canvas.tableRules, rangeField, dropped);
    span.carry(canvas.calloutBoxes, rangeField, dropped, true);
    span.carry(canvas.mathPlacements, rangeField, dropped);
    if (canvas.focusRange)
        canvas.focusRange = span.carrier.acrossEdit(*canvas.focusRange);
}

// Whether the focus block after a step is the one before it, moved or grown by the step's text
// changes: only another block changes what is dimmed outside the changed lines.
bool sameFocusBlock(std::optional<TextRange> before, std::optional<TextRange> after, const PlacementCarry& span)
{
    if (!before || !after)
        return before == after;
    const RangeCarrier& step = span.carrier;
    const bool grown = before->location <= step.start && step.oldEnd <= before->max()
        && *after == TextRange{before->location, before->length + step.delta};
    const bool moved
        = before->location >= step.oldEnd && *after == TextRange{before->location + step.delta, before->length};
    return *after == *before || grown || moved;
}

// The stretches an update replaced or restyled, carried into the text after its last change.
std::vector<TextRange> redrawnStretches(const EngineUpdate& update)
{
    std::vector<TextRange> stretches;
    stretches.reserve(update.changes.size());
    for (const TextChange& change : update.changes) {
        for (TextRange& stretch : stretches) {
            const qsizetype start = change.movedPosition(stretch.location);
            stretch = {start, change.movedPosition(stretch.max()) - start};
        }
        stretches.push_back(change.range);
    }
    return stretches;
}

} // namespace

EditPresenter::EditPresenter(DocumentBinding& document, DocumentEngine& engine, PageMarkers& pageMarkers,
    CompletionOffers& completionOffers, EditorHooks& hooks)
    : m_document(document)
    , m_engine(engine)
    , m_pageMarkers(pageMarkers)
    , m_completionOffers(completionOffers)
    , m_hooks(hooks)
    , m_hasHeadings(DocumentOutline::hasHeadings(engine.document()))
{
}

void EditPresenter::attach(PresentedView* view, TextCanvas* canvas)
{
    m_view = view;
    m_canvas = canvas;
    m_placementsShown = false;
}

void EditPresenter::setController(EditorController* controller)
{
    m_controller = controller;
}

void EditPresenter::showStep(const EditSession::Step& step, bool writesDocument)
{
    if (!m_view)
        return;
    Presentation presentation = step.presentation;
    const bool textChanged = presentation.textChanged;
    // Nothing reaches the document or the styling while an input method composes.
    const bool composing = m_view->isComposing() && !presentation.replacesAll;
    if (textChanged && writesDocument && !composing)
        m_document.write(m_engine.document());
    QElapsedTimer clock;
    clock.start();
    const qsizetype location = presentation.selection ? presentation.selection->location : m_lastCursorPosition;
    presentation.redrawn = redrawnStretches(step.update);
    // The engine has restyled the blocks the caret left and entered.
    if (composing)
        missPlacements(step.update, textChanged);
    else if (textChanged || location != m_lastCursorPosition || step.update.placementsChanged) {
        m_lastCursorPosition = location;
        presentPlacements(presentation, step.update, textChanged);
    }
    m_view->present(presentation);
    if (textChanged) {
        noteUsage(clock.nsecsElapsed());
        if (m_hooks.checkProofreadingSoon)
            m_hooks.checkProofreadingSoon(1.0);
    }
    refreshController();
    if (textChanged) {
        m_completionOffers.offerWikiNames();
        m_completionOffers.offerScreenplayCompletions();
    }
}

void EditPresenter::showSelectionMove(const EngineUpdate& update)
{
    if (!m_view)
        return;
    // The view repaints the stretches restyled around the caret itself, as it does without a client.
    Presentation presentation;
    const qsizetype location = m_engine.selection().value_or(TextRange{}).location;
    if (m_view->isComposing())
        missPlacements(update, false);
    else if (location != m_lastCursorPosition || update.placementsChanged) {
        m_lastCursorPosition = location;
        presentPlacements(presentation, update, false);
    }
    m_view->present(presentation);
    refreshController();
}

void EditPresenter::showStyling(
    const std::vector<TextRange>& restyled, std::optional<TextRange> inSight, bool repaintAnyway)
{
    if (!m_view || m_view->isComposing())
        return;
    m_hasHeadings = DocumentOutline::hasHeadings(m_engine.document());
    const std::optional<TextRange> focusBefore = m_canvas->focusRange;
    std::vector<TextRange> changedStretches;
    copyPlacements(changedStretches);
    m_pageMarkers.update(m_engine.document());
    if (!m_engine.isFullyStyled() && stylingPending)
        stylingPending();
    // A slice that found placements far off screen leaves the screen alone.
    const auto seen = [&](TextRange range) {
        return !inSight || range.intersects(*inSight) || inSight->contains(range.location);
    };
    Presentation presentation;
    presentation.repaint = repaintAnyway || focusBefore != m_canvas->focusRange
        || std::any_of(restyled.begin(), restyled.end(), seen)
        || std::any_of(changedStretches.begin(), changedStretches.end(), seen);
    m_view->present(presentation);
}

void EditPresenter::missPlacements(const EngineUpdate& update, bool textChanged)
{
    if (textChanged || update.placementsChanged)
        m_placementsShown = false;
}

void EditPresenter::presentPlacements(Presentation& presentation, const EngineUpdate& update, bool textChanged)
{
    BW_COUNT_STEP("showPlacements");
    if (textChanged)
        m_hasHeadings = DocumentOutline::hasHeadings(m_engine.document());
    const bool shownBefore = m_placementsShown;
    const std::optional<TextRange> focusBefore = m_canvas->focusRange;
    std::vector<TextRange> changed;
    const bool moved = takePlacements(update, textChanged, changed);
    BW_COUNT_STEP("PageMarkers::update");
    m_pageMarkers.update(m_engine.document());
    if (!m_engine.isFullyStyled() && stylingPending)
        stylingPending();
    // Placements compared without being moved first, or dimming around another focus block, may
    // differ anywhere in sight.
    const bool focusMoved = !sameFocusBlock(focusBefore, m_canvas->focusRange, PlacementCarry::of(update.textChanges));
    if (focusMoved || (!(shownBefore && moved) && !changed.empty())) {
        presentation.repaint = true;
        return;
    }
    presentation.redrawn.insert(presentation.redrawn.end(), changed.begin(), changed.end());
    presentation.placementsChanged = !changed.empty();
}

bool EditPresenter::takePlacements(const EngineUpdate& update, bool textChanged, std::vector<TextRange>& changed)
{
    BW_COUNT_STEP("copyPlacements");
    const bool moves = m_placementsShown && textChanged && !update.textChanges.empty();
    if (moves)
        // Carried first, the new placements that only moved with the text compare equal.
        carryPlacements(*m_canvas, PlacementCarry::of(update.textChanges), changed);
    if (!m_placementsShown || update.placementsChanged)
        copyPlacements(changed);
    return moves || !textChanged;
}

void EditPresenter::copyPlacements(std::vector<TextRange>& changed)
{
    TextCanvas& canvas = *m_canvas;
    const StylingResult& result = m_engine.result();
    m_placementsShown = true;
    assign(canvas.checkboxHitRanges, hitRanges(result.checkboxes), changed, RangeOfItself{});
    assign(canvas.thematicBreakRanges, result.thematicBreaks, changed, RangeOfItself{});
    assign(canvas.codeBlockRanges, result.codeBlockBackgrounds, changed, RangeOfItself{});
    assign(canvas.imagePlacements, result.images, changed, RangeField{});
    assign(canvas.tableRules, result.tableRules, changed, RangeField{});
    assign(canvas.calloutBoxes, result.callouts, changed, RangeField{});
    if (canvas.mathPlacements != result.math) {
        // Lines holding table images take their room from these placements.
        const auto invalidateTableLines = [this](const auto& placements) {
            for (const MathPlacement& placement : placements)
                if (!isFormula(placement))
                    m_engine.layout().invalidate(placement.range);
        };
        invalidateTableLines(canvas.mathPlacements);
        invalidateTableLines(result.math);
        assign(canvas.mathPlacements, result.math, changed, RangeField{});
    }
    canvas.focusRange = result.focusRange;
}

void EditPresenter::refreshController()
{
    if (m_controller)
        m_controller->refresh();
}

void EditPresenter::noteUsage(qint64 nanoseconds)
{
    UsageData& usage = UsageData::shared();
    if (!usage.isRecording())
        return;
    usage.noteStyling(double(nanoseconds) / 1e9, m_engine.string().size());
}

} // namespace bw
