#pragma once

#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownNode.h"
#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// The code blocks (fenced or indented) and inline code spans of a parsed text, each from the start
// to the end of its node's source range. Comment, highlight and footnote syntax inside them is
// code, not markup.
struct CodeRangeCollector {
    LineIndex lineIndex;
    std::vector<TextRange> ranges;

    // Adds the code below the node; a node whose ends do not convert adds nothing.
    void visit(const MarkdownNode& node);

    // The code ranges of a text parsed by MarkdownParser, in text order.
    static std::vector<TextRange> codeRanges(const QString& text);
    static std::vector<TextRange> codeRanges(const MarkdownNode& root, const LineIndex& lineIndex);
};

} // namespace bw
