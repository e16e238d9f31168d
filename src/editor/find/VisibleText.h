#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

struct HiddenMarkdown;

// The text as the writer sees it: hidden markup left out, and each object drawn in place of a
// formula or a table as one U+FFFC. Every displayed unit knows the source it stands for, so find
// results map back exactly to the raw Markdown.
struct VisibleText {
    // A stretch of displayed units from `unit` on: copied source from `source` on, one unit for one
    // source unit, or one object standing for the source from `source` to `sourceEnd`.
    struct Piece {
        qsizetype unit = 0;
        qsizetype source = 0;
        qsizetype sourceEnd = 0;
        bool object = false;
        // Hidden markup between table cells lies just before it.
        bool afterCellBreak = false;
    };

    QString string;
    // Ascending; a piece ends where the next begins, the last at the string's end. One piece per
    // hidden run or object, never one per unit: a megabyte of text would otherwise fill megabytes
    // of fresh memory at its first search.
    std::vector<Piece> pieces;
    qsizetype sourceLength = 0;

    VisibleText() = default;
    explicit VisibleText(const HiddenMarkdown& map);
    // runs: hidden source ranges, sorted; atoms: source ranges drawn as one object, sorted.
    VisibleText(const QString& source, const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms);

    // Builds again in the memory already held: the find bar rebuilds after every change, and fresh
    // megabytes cost more to touch than to fill.
    void rebuild(const HiddenMarkdown& map);
    void rebuild(const QString& source, const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms);

    // A displayed range to the source it stands for, hidden markup between its units included.
    TextRange source(TextRange displayed) const;
    // The sources of ranges in order and apart, each inside the string, as source() maps them, in
    // one walk over the pieces: a search may find hundreds of thousands.
    std::vector<TextRange> sources(const std::vector<TextRange>& displayed) const;
    // A source range to the displayed units that lie wholly inside it.
    TextRange visible(TextRange sourceRange) const;
    // Where the source of a displayed unit begins (strictly increasing) and ends.
    qsizetype start(qsizetype unit) const;
    qsizetype end(qsizetype unit) const;
    // Whether the displayed unit stands for an object.
    bool isObject(qsizetype unit) const;
    // The displayed ranges where needle stands, in order and apart; none covers an object or
    // joins two table cells.
    std::vector<TextRange> matches(const QString& needle, Qt::CaseSensitivity sensitivity) const;

    // A hidden run, or an object's source range.
    struct Span {
        TextRange range;
        bool atom = false;
    };

private:
    // Builds from the runs and atoms in source order.
    void rebuild(const QString& source, const std::vector<Span>& spans);
    const Piece& pieceOf(qsizetype unit) const;
    static qsizetype startIn(const Piece& piece, qsizetype unit);
    static qsizetype endIn(const Piece& piece, qsizetype unit);
};

} // namespace bw
