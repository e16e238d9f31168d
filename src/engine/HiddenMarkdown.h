#pragma once

#include "styling/InlineElement.h"
#include "text/ChunkedList.h"
#include "text/PositionedList.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace bw {

struct StylingResult;

// A map of what the last styling run hid and what it drew as whole objects, built from the
// styling result and the text. The editor asks it where a caret comes to rest, how far a
// selection widens, and how a typed or deleted edit must be rewritten so that hidden markup is
// neither damaged nor glued to the wrong line. A value: built once, and changed only by consuming
// it for the map of the next step.
struct HiddenMarkdown {
    // The hidden closing markers of a styled span that typed spaces were put behind, and where
    // the next keystroke must come for the hold to go on.
    struct PendingStyle {
        TextRange marks;
        qsizetype end = 0;
        friend bool operator==(const PendingStyle&, const PendingStyle&) = default;

        // Whether held marker text holds the marker: the same text, or three equal characters
        // (three asterisks hold both "*" and "**").
        static bool holds(const QString& held, const QString& marker);
    };

    // The lists are kept in chunks that the maps of successive steps share: an update copies the
    // chunks around the stretch it styled and moves the later ones by their chunk's shift.
    using Ranges = ChunkedList<TextRange, qsizetype, MoveRange, 128>;
    using Pairs = ChunkedList<InlineElement, qsizetype, MoveInlineElement, 128>;
    // A stretch of a list, read through its iterators.
    template <typename Iterator> struct Entries {
        Iterator first;
        Iterator last;

        Iterator begin() const { return first; }
        Iterator end() const { return last; }
        size_t size() const { return size_t(last - first); }
    };

    QString text;
    // Hidden stretches the caret may not rest inside: sorted, disjoint, not touching, clear of atoms.
    Ranges runs;
    // Stretches drawn as one object, selected and deleted whole; sorted.
    Ranges atoms;
    // Styled inline spans with their delimiters, footnote markers left out; sorted by start.
    Pairs pairs;
    // Objects that stand on a line of their own: media, PDF, block formulas and tables, dividers
    // and page breaks; sorted.
    Ranges blockOnly;
    // Thematic breaks without their line break.
    Ranges dividers;
    Ranges code;
    // Markup shown as typed: no paragraph gaps, fewer editing rules.
    bool literal = false;
    // Screenplay rules for deleting across line-start marks.
    bool keepsLineMarks = false;
    // The gap after a screenplay's title page.
    std::optional<qsizetype> titleGap;
    // No atom or divider, no pair and no code range is longer: bounds that updates only raise, so
    // that the lists are read near a position instead of whole.
    qsizetype longestAtom = 0;
    qsizetype longestPair = 0;
    qsizetype longestCode = 0;

    HiddenMarkdown(const StylingResult& result, const QString& text, bool literal = false, bool keepsLineMarks = false,
        std::optional<qsizetype> titleGap = std::nullopt);

    // The map after a step that styled only the stretch of the new text afresh and moved what
    // follows it by the shift: no entry of the result crosses the stretch's ends, so outside it the
    // map is this one, moved. Only the stretch is read from the result; this map's lists are
    // reused, so that what lies before the stretch is not copied.
    HiddenMarkdown updated(const StylingResult& result, const QString& newText, TextRange stretch, qsizetype shift,
        std::optional<qsizetype> newTitleGap) &&;

    // Caret and selection. A character move (an arrow key) that crossed hidden text alone goes
    // on one visible character; other moves (Home, End, a click) rest where they came.
    qsizetype caret(qsizetype proposed, qsizetype previous, bool byCharacter = true) const;
    TextRange selection(TextRange range) const;
    // The run that holds the position or ends or begins at it.
    std::optional<TextRange> run(qsizetype touching) const;
    // The hidden mark that begins a line and ends at the position: a heading's "# ", a forced
    // scene heading's ".".
    std::optional<TextRange> lineMarkEndingAt(qsizetype position) const;
    qsizetype rest(TextRange run) const;
    bool isParagraphGap(qsizetype position) const;
    // Whether the range holds hidden markup and shows nothing else but spaces and tabs: no word of
    // its own to a writer who deletes word by word.
    bool isMarkupBetweenWords(TextRange range) const;
    // The source a replacement of the range takes without leaving a span's markers behind: widened
    // over the spans whose text lies inside it; nothing when it takes part of a span's text and
    // part of the text outside it.
    std::optional<TextRange> replaceableSource(TextRange source) const;

    // Editing across hidden markup: the edit to apply instead of the one asked, or nothing when
    // the asked edit may go as typed.
    std::optional<ProposedChange> edit(TextRange replacing, const QString& string, TextRange selection) const;

    // Typing past a styled span.
    std::optional<std::pair<ProposedChange, PendingStyle>> leavingStyle(
        const QString& typing, TextRange at, TextRange selection) const;
    // Where a newline typed at the position goes: past the hidden closing markers of the spans
    // whose content ends there, and past hidden markup that ends the line; in a screenplay, in
    // front of the hidden mark that begins the line.
    qsizetype newlinePoint(qsizetype position) const;
    static std::optional<std::pair<ProposedChange, std::optional<PendingStyle>>> continuing(
        const PendingStyle& held, const QString& typing, TextRange at, const QString& text);
    // Ending the marker's style at a caret before a closing run that holds it and more, as "***"
    // holds "*" and "**": the run does not say which closes first, so the caret goes past the
    // whole run and the markers of the style still on are held.
    std::optional<PendingStyle> closingStyle(const QString& marker, TextRange selection) const;

private:
    static qsizetype startOf(TextRange range) { return range.location; }
    static qsizetype startOf(const InlineElement& element) { return element.fullRange.location; }
    // The first entry of a list sorted by start that starts at or after the position.
    template <typename List> static typename List::const_iterator from(const List& list, qsizetype position)
    {
        return list.begin()
            + std::ptrdiff_t(list.partitionPoint([position](const auto& item) { return startOf(item) < position; }));
    }
    // The entries that may meet or touch the range, in order: none of a list is longer than
    // `longest`, so only those that start from that far before the range up to its end can.
    template <typename List>
    static Entries<typename List::const_iterator> near(const List& list, TextRange range, qsizetype longest)
    {
        const qsizetype end = range.max();
        return {from(list, range.location - longest),
            list.begin()
                + std::ptrdiff_t(list.partitionPoint([end](const auto& item) { return startOf(item) <= end; }))};
    }

    std::optional<TextRange> runContaining(qsizetype position) const;
    qsizetype visibleCount(qsizetype from, qsizetype to) const;
    qsizetype steppingOverGap(qsizetype position, bool forward) const;
    bool isBlock(TextRange range) const;
    bool besideBlock(qsizetype before, qsizetype after) const;

    std::optional<ProposedChange> rewrite(TextRange replacing, const QString& string, TextRange selection) const;
    std::optional<ProposedChange> typedBeside(TextRange at, const QString& string, TextRange selection) const;
    // The end of the line when hidden markup starts at the position and runs to it, as a callout
    // header's bracket does: a newline there goes after that markup and leaves it on its line.
    std::optional<qsizetype> hiddenLineEnd(qsizetype position) const;
    // Past the hidden closing markers of the spans whose content ends at the position, nested
    // ones too.
    qsizetype pastClosingMarkers(qsizetype position) const;
    std::optional<TextRange> deleteKeyTarget(TextRange asked, qsizetype caret, bool backward) const;
    TextRange joiningLineTakesBlockAtom(TextRange target, bool backward) const;
    std::optional<TextRange> paragraphBreak(TextRange target, bool backward) const;
    TextRange wholeParagraph(TextRange range) const;
    std::optional<ProposedChange> keepingDividers(const ProposedChange& edit) const;
    bool opensOrClosesInside(TextRange run) const;
    bool inCode(qsizetype position) const;
};

} // namespace bw
