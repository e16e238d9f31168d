#pragma once

#include "editor/coordinator/EditSession.h"

#include <QPointer>

#include <functional>

namespace bw {

class CompletionOffers;
class DocumentBinding;
class DocumentEngine;
class EditorController;
class PageMarkers;
class PresentedView;
class TextCanvas;
struct EditorHooks;

// Shows what one step of the editor changed, once each: writes the window's document, brings the
// canvas's placements up to date, pages a screenplay, presents the step to the view in one call,
// then refreshes the controller, the proofreader, the usage record and the completion offers.
class EditPresenter {
public:
    EditPresenter(DocumentBinding& document, DocumentEngine& engine, PageMarkers& pageMarkers,
        CompletionOffers& completionOffers, EditorHooks& hooks);

    // The view and its canvas; none detaches them.
    void attach(PresentedView* view, TextCanvas* canvas);
    void setController(EditorController* controller);
    // Called when a step leaves part of the text to style in idle slices.
    std::function<void()> stylingPending;

    // A change or a selection the session made. A text read from the document is not written back.
    void showStep(const EditSession::Step& step, bool writesDocument = true);
    // A selection the writer moved: the view placed it already.
    void showSelectionMove(const EngineUpdate& update);
    // The styling after a restyle, a slice of a full pass or a refit: every placement is compared
    // afresh. The viewport repaints when restyled text or a changed placement meets the range in
    // sight (all of the text when there is none), or when asked to.
    void showStyling(
        const std::vector<TextRange>& restyled, std::optional<TextRange> inSight, bool repaintAnyway = false);

    // Whether the document has something to list in its outline, as of the last styling shown.
    bool hasHeadings() const { return m_hasHeadings; }
    // Tells the controller what changed around the caret.
    void refreshController();

private:
    // Shows a step's placements and marks what they changed for repainting: the stretches of
    // those that changed, or the whole view when the focus block changed.
    void presentPlacements(Presentation& presentation, const EngineUpdate& update, bool textChanged);
    // A step not shown while an input method composes: the next one copies the placements afresh.
    void missPlacements(const EngineUpdate& update, bool textChanged);
    // Placements of a step: copied when they changed, moved with the text when they only moved.
    // Adds to changed the stretches of those that changed or were dropped; answers whether those
    // stretches are in the text after the step (the placements before were moved with it).
    bool takePlacements(const EngineUpdate& update, bool textChanged, std::vector<TextRange>& changed);
    // Adds to changed the stretches of the placements that differ.
    void copyPlacements(std::vector<TextRange>& changed);
    void noteUsage(qint64 nanoseconds);

    DocumentBinding& m_document;
    DocumentEngine& m_engine;
    PageMarkers& m_pageMarkers;
    CompletionOffers& m_completionOffers;
    EditorHooks& m_hooks;
    PresentedView* m_view = nullptr;
    TextCanvas* m_canvas = nullptr;
    QPointer<EditorController> m_controller;
    qsizetype m_lastCursorPosition = 0;
    bool m_hasHeadings = false;
    // The canvas holds the placements of the engine's result as of the last step shown.
    bool m_placementsShown = false;
};

} // namespace bw
