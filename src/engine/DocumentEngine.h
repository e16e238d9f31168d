#pragma once

#include "document/markdown/MarkdownDocument.h"
#include "engine/EditHistory.h"
#include "engine/EditKind.h"
#include "engine/EngineUpdate.h"
#include "engine/HiddenMarkdown.h"
#include "engine/IncrementalStyler.h"
#include "engine/MapLag.h"
#include "platform/SteadyClock.h"
#include "text/AttributedText.h"
#include "text/ProposedChange.h"
#include "text/TextMarks.h"

#include <memory>
#include <optional>

namespace bw {

class MarkdownStyler;
class TextLayout;

// One open document's text and everything derived from it: the parsed document, the styling
// with its result, the map of hidden markup, the layout and the edit history. Every change goes
// through apply() as one step that updates each of them from the change itself, never by comparing
// whole texts, and answers what changed. The editor, printing, thumbnails and the tests all drive it.
class DocumentEngine {
public:
    // With a visible range the text is styled around it first and the rest in slices (a screen);
    // without one, whole at once (printing, thumbnails).
    DocumentEngine(const QString& text, bool screenplay, std::shared_ptr<MarkdownStyler> styler,
        std::optional<TextRange> selection = TextRange{}, std::optional<TextRange> visible = std::nullopt);
    // The same on a text already parsed, which is not parsed again.
    DocumentEngine(const MarkdownDocument& document, std::shared_ptr<MarkdownStyler> styler,
        std::optional<TextRange> selection = TextRange{}, std::optional<TextRange> visible = std::nullopt);
    ~DocumentEngine();
    DocumentEngine(const DocumentEngine&) = delete;
    DocumentEngine& operator=(const DocumentEngine&) = delete;

    const AttributedText& text() const { return m_text; }
    const QString& string() const { return m_text.string(); }
    const MarkdownDocument& document() const { return m_document; }
    MarkdownStyler& styler() const { return *m_incremental.styler; }
    const StylingResult& result() const { return m_incremental.result; }
    // None while nothing is selected (a document styled without a caret).
    std::optional<TextRange> selection() const { return m_selection; }
    // Built when first asked after a step: updated from the last map asked for, where the steps
    // since restyled, when no step let go of it.
    const HiddenMarkdown& hiddenMarkdown() const;
    // Brings a map that lags the last step up to date, as asking for it would; a map let go of
    // (after a full pass, say) waits to be built when asked.
    void catchUpMap() const;
    bool isMapCurrent() const { return m_mapCurrent; }
    // The layout for the screen, made when first asked.
    TextLayout& layout();
    // The misspelled words drawn over the text: they move with its changes and no restyle
    // touches them.
    TextMarks& spellingMarks() { return m_spellingMarks; }

    // Makes the change (its replacements, then its selection), updates the document, restyles
    // what it made dirty and answers what changed. A change of the text is recorded in the history
    // by its kind: an undo or a redo is the history's next step, which moves across; a reload
    // starts the history afresh. A change whose ranges do not fit the text is refused: nothing
    // changes.
    EngineUpdate apply(const ProposedChange& change, EditKind kind);
    const EditHistory& history() const { return m_history; }
    // The next change starts an undo step of its own: the caret left the run of typing.
    void endEditRun() { m_history.endRun(); }
    // A new selection: the blocks the caret left and entered are restyled.
    EngineUpdate select(std::optional<TextRange> selection);
    // Restyles after the styler's settings changed; a changed setting gives a full pass.
    EngineUpdate restyle();
    // Restyles after the styler's column width changed: when nothing else did, only the blocks
    // fitted to the column (pictures, formulas, tables); otherwise as restyle().
    EngineUpdate refitToColumn();
    // Makes the next restyle a full pass (a picture arrived, the document was replaced).
    void invalidate();

    // What the screen shows: a full pass (opening, a changed setting) styles the blocks there first
    // and leaves the rest to styleSlice(). None styles every full pass at once.
    void setVisibleRange(std::optional<TextRange> range);
    // Styles more of what a full pass left for later, for about the time given, what is visible
    // first; edits in between are styled as usual and what they styled is not styled again.
    EngineUpdate styleSlice(double milliseconds);
    bool isFullyStyled() const { return m_pending.empty(); }
    // The clock slices measure their time on; the steady clock unless a test gives its own.
    void setSliceClock(SteadyClock clock) { m_sliceClock = std::move(clock); }

private:
    // Characters one step of a slice starts from; whole blocks are styled around them.
    static constexpr qsizetype sliceStep = 2048;
    // Characters past which a change is styled in slices, as a full pass is, when there is a screen.
    static constexpr qsizetype longChange = 32 * sliceStep;

    void record(const ProposedChange& change, EditKind kind);
    // The stretch of the text from the first replacement that changes anything to the last one;
    // none when no replacement does.
    static std::optional<TextRange> changedSpan(const ProposedChange& change);
    // Before a change of the text: what holds the text besides it lets go, so that the string is
    // changed in place instead of copied whole.
    void letGoOfText();
    EngineUpdate restyled(std::optional<TextChange> change, quint64 revisionBefore);
    EngineUpdate updateSince(quint64 revisionBefore) const;
    // The stretch still to style that the next step of a slice starts from.
    TextRange nextSlice() const;
    // Adds a stretch to style in slices, joined with those it meets.
    void addPending(TextRange range);
    // Carries the stretches still to style across a change of the text.
    void movePending(const TextChange& change);
    // Takes what the styler just restyled off the stretches still to style, and lays it out again.
    void noteRestyled();
    void invalidateChangedSubstitutions();
    std::optional<qsizetype> caret() const;
    // After a step or a slice: the map follows the partial pass it made, or is built afresh when
    // next asked.
    void noteMapBehind(const std::optional<TextChange>& change, bool partial);
    // Whether the styler's last pass styled the whole text.
    bool restyledWhole() const;
    void forgetMap();

    AttributedText m_text;
    MarkdownDocument m_document;
    IncrementalStyler m_incremental;
    std::optional<TextRange> m_selection;
    std::optional<TextRange> m_visible;
    // Stretches a full pass has not reached yet: sorted and apart.
    std::vector<TextRange> m_pending;
    SteadyClock m_sliceClock = systemSteadyClock();
    mutable std::optional<HiddenMarkdown> m_hiddenMarkdown;
    mutable bool m_mapCurrent = false;
    // What the map lags behind by while it is not current; none once it was let go of.
    mutable std::optional<MapLag> m_mapLag;
    std::unique_ptr<TextLayout> m_layout;
    TextMarks m_spellingMarks{&m_text};
    EditHistory m_history;
};

} // namespace bw
