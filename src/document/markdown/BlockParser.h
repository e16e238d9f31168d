#pragma once

#include "document/markdown/BlockRange.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/LinkDefinition.h"
#include "text/SideBySide.h"
#include "text/TextRange.h"

#include <QString>

#include <span>
#include <vector>

namespace bw {

// A stretch of Markdown text parsed into top-level blocks, and the rules for where a stretch may be
// parsed apart from the text around it. A long stretch is cut at such places and its pieces are
// parsed side by side on threads of their own.
namespace BlockParser {

struct Parsed {
    std::vector<BlockRange> blocks;
    // The definitions the stretch itself holds, their ranges counted in the whole text.
    std::vector<LinkDefinition> definitions;
    // The stretch's last block may take in the line after the stretch's end.
    bool mayRunOn = false;
};

// How a stretch is shared out: pieces no shorter than `length` characters, no more than `most`.
struct Pieces {
    qsizetype length = SideBySide::leastPiece;
    int most = 0;
    // As many pieces as threads worth running at once.
    static Pieces forThisMachine();
};

// The blocks of the stretch [range) of the text, which starts a line, read as if the known
// definitions stood before it. The blocks are those a parse of the stretch alone gives; when the
// stretch holds link reference definitions it is parsed whole, as the pieces could not see them.
Parsed parse(const QString& text, TextRange range, const LineIndex& index, std::span<const LinkDefinition> known,
    Pieces pieces = Pieces::forThisMachine());

bool endsWithBlankLine(const QString& text, qsizetype end);
// The parser also ends lines at a lone carriage return, so such a line can open with blank lines
// that the block before it takes in (a thematic break runs over the blank lines after it).
bool lineHoldsLoneReturn(const QString& text, qsizetype lineStart);
// Whether the top-level block, followed by a blank line, may still reach the line that starts at
// the position. A blank line closes quotes and tables. A list runs on over it and is closed only
// by the next line when that line cannot go on it, which also closes a fence open inside it: the
// fence's range then takes that line in. Indented code takes an indented line; a fence or HTML
// block parsed alone may be left open and run on over anything.
bool mayReachLineAfterBlank(const MarkdownNode& block, const QString& text, qsizetype lineStart, bool mayBeOpen);
// Whether a fence left open at the end of the list or quote, parsed with the text after it, was
// closed by the line after the block and so reaches that line's end.
bool fenceReachesLineAfter(const MarkdownNode& block);

} // namespace BlockParser
} // namespace bw
