#pragma once

#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownNode.h"

#include <optional>

namespace bw {

// From the first to the last character of the text and code spans below a node.
struct TextExtentCollector {
    LineIndex lineIndex;
    // Lines of the text before the text the node was parsed from.
    int lineOffset = 0;
    std::optional<qsizetype> start;
    std::optional<qsizetype> end;

    void record(const MarkdownNode& node);
};

} // namespace bw
