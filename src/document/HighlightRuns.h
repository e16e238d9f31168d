#pragma once

#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

class SortedRanges;

namespace MarkdownExtensions {

// One "==text==" run as the styler draws it: the pair and the text between, on one line.
struct HighlightRun {
    TextRange full;
    TextRange content;

    qsizetype close() const { return content.max(); }
    friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

// The highlight runs found by scanning from the scope's start to its end. Each "==" opens a run
// that the next "==" closes when the text between them is not empty, holds no line break and the
// pair meets no code and no comment thread; otherwise the search goes on from the failed opener,
// so its closer may open the next run. The styler draws exactly these, and the highlight
// commands change exactly these.
std::vector<HighlightRun> highlightRuns(
    const QString& text, TextRange scope, const SortedRanges& code, const SortedRanges& threads);

// The runs on the whole lines of the range. Without code ranges, the code and the comment threads
// are read from the paragraphs around those lines.
std::vector<HighlightRun> highlightRuns(
    const QString& text, TextRange range, const std::optional<std::vector<TextRange>>& code);

} // namespace MarkdownExtensions
} // namespace bw
