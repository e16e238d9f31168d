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

// Sets a canvas field and answers whether it changed.
template <typename T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool isFormula(const MathPlacement& placement)
{
    return placement.url.scheme() == QStringLiteral("brellonwick-math");
}

// Moves the items after the span of a step's replacements with the text and drops those it
// touched, as the engine's result does when nothing drawn changed but by moving. Answers whether it
// dropped any.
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

    template <typename T, typename RangeOf> bool carry(std::vector<T>& items, RangeOf rangeOf) const
    {
        const size_t count = items.size();
        carrier.carry(items, rangeOf, RangeCarrier::Order::none);
        return items.size() != count;
    }
};

constexpr auto itself = [](TextRange& range) -> TextRange& { return range; };
constexpr auto rangeField = [](auto& item) -> TextRange& { return item.range; };

// Moves the canvas's placements with the text; answers whether it dropped any the span touched.
bool carryPlacements(TextCanvas& canvas, const PlacementCarry& span)
{
    // A dropped item leaves a gap anywhere in sight.
    bool dropped = span.carry(canvas.checkboxHitRanges, itself);
    dropped |= span.carry(canvas.thematicBreakRanges, itself);
    dropped |= span.carry(canvas.codeBlockRanges, itself);
    dropped |= span.carry(canvas.imagePlacements, rangeField);
    dropped |= span.carry(canvas.tableRules, rangeField);
    dropped |= span.carry(canvas.calloutBoxes, rangeField);
    dropped |= span.carry(canvas.mathPlacements, rangeField);
    if (canvas.focusRange) {
        std::vector<TextRange> focus{*canvas.focusRange};
        dropped |= span.carry(focus, itself);
        canvas.focusRange = focus.empty() ? std::nullopt : std::optional(focus.front());
    }
    return dropped;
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
    // The engine has restyled the blocks the caret left and entered.
    if (composing)
        missPlacements(step.update, textChanged);
    else if (textChanged || location != m_lastCursorPosition || step.update.placementsChanged) {
        m_lastCursorPosition = location;
        presentation.repaint = showPlacements(step.update, textChanged);
    }
    presentation.redrawn = redrawnStretches(step.update);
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
    Presentation presentation;
    const qsizetype location = m_engine.selection().value_or(TextRange{}).location;
    if (m_view->isComposing())
        missPlacements(update, false);
    else if (location != m_lastCursorPosition || update.placementsChanged) {
        m_lastCursorPosition = location;
        presentation.repaint = showPlacements(update, false);
    }
    presentation.redrawn = redrawnStretches(update);
    m_view->present(presentation);
    refreshController();
}

void EditPresenter::showStyling(bool restyledInSight)
{
    if (!m_view || m_view->isComposing())
        return;
    m_hasHeadings = DocumentOutline::hasHeadings(m_engine.document());
    const bool changed = copyPlacements();
    m_pageMarkers.update(m_engine.document());
    if (!m_engine.isFullyStyled() && stylingPending)
        stylingPending();
    Presentation presentation;
    presentation.repaint = changed || restyledInSight;
    m_view->present(presentation);
}

void EditPresenter::missPlacements(const EngineUpdate& update, bool textChanged)
{
    if (textChanged || update.placementsChanged)
        m_placementsShown = false;
}

bool EditPresenter::showPlacements(const EngineUpdate& update, bool textChanged)
{
    BW_COUNT_STEP("showPlacements");
    if (textChanged)
        m_hasHeadings = DocumentOutline::hasHeadings(m_engine.document());
    const bool changed = takePlacements(update, textChanged);
    BW_COUNT_STEP("PageMarkers::update");
    m_pageMarkers.update(m_engine.document());
    if (!m_engine.isFullyStyled() && stylingPending)
        stylingPending();
    return changed;
}

bool EditPresenter::takePlacements(const EngineUpdate& update, bool textChanged)
{
    BW_COUNT_STEP("copyPlacements");
    const bool moves = m_placementsShown && textChanged && !update.textChanges.empty();
    if (!moves)
        return (!m_placementsShown || update.placementsChanged) && copyPlacements();
    // Carried first, the new placements that only moved with the text compare equal: they are drawn
    // where they were unless heights changed, which the view sees.
    const bool dropped = carryPlacements(*m_canvas, PlacementCarry::of(update.textChanges));
    if (!update.placementsChanged)
        return dropped;
    const bool changed = copyPlacements();
    return changed || dropped;
}

bool EditPresenter::copyPlacements()
{
    TextCanvas& canvas = *m_canvas;
    const StylingResult& result = m_engine.result();
    m_placementsShown = true;
    bool changed = assign(canvas.checkboxHitRanges, hitRanges(result.checkboxes));
    changed |= assign(canvas.thematicBreakRanges, result.thematicBreaks);
    changed |= assign(canvas.codeBlockRanges, result.codeBlockBackgrounds);
    changed |= assign(canvas.imagePlacements, result.images);
    changed |= assign(canvas.tableRules, result.tableRules);
    changed |= assign(canvas.calloutBoxes, result.callouts);
    if (canvas.mathPlacements != result.math) {
        // Lines holding table images take their room from these placements.
        for (const std::vector<MathPlacement>* list : {&std::as_const(canvas.mathPlacements), &result.math})
            for (const MathPlacement& placement : *list)
                if (!isFormula(placement))
                    m_engine.layout().invalidate(placement.range);
        canvas.mathPlacements = result.math;
        changed = true;
    }
    changed |= assign(canvas.focusRange, result.focusRange);
    return changed;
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
