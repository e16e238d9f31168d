#pragma once

#include "text/TextRange.h"

#include <QtGlobal>

#include <vector>

namespace bw {

class MarkdownDocument;
struct StylingRun;

// What a styling run does last: either put all markup back in view, or shrink blank lines,
// collapse the hidden ranges and make room for inline formulas; then dim unfocused blocks.
namespace FinishingPasses {

// Every run keeps its kind at body size, markup turns the comment colour, and nothing is drawn
// over the text: the result keeps only its focus range, page breaks and code ranges.
void showAllMarkdown(StylingRun& run);

// The result's hidden ranges inside the text drawn at 0.01 point in the clear colour.
void collapseHiddenSyntax(StylingRun& run);
void collapseHiddenSyntax(StylingRun& run, const std::vector<TextRange>& ranges);

// Blank lines between two paragraphs drawn at the theme's blank-line scale of a body line.
void shrinkBlankLines(StylingRun& run);

// Lines up the columns of the tables the table pass recorded (consuming them): a kern before
// each cell moves it to its column's start, or its end or middle for right and centred columns;
// a rule as wide as the table goes under each header.
void layOutTables(StylingRun& run);

// A kern over the first character of each inline formula, as wide as its picture.
void layOutMath(StylingRun& run);

// Fades the text before and after the caret's block (inside the scope) and answers that block.
TextRange dimBlocksAway(StylingRun& run, qsizetype caret);

// The block that holds the caret; in a gap, the block before it; before all blocks, the first.
// A document without blocks gives the whole text.
TextRange focusRange(qsizetype caret, const MarkdownDocument& document, qsizetype length);

} // namespace FinishingPasses
} // namespace bw
