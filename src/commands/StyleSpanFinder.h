#pragma once

#include "commands/InlineStyle.h"
#include "commands/StyleSpan.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownNode.h"
#include "text/TextRange.h"

#include <QString>

#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace bw {

// Finds the innermost run of bold, of italic and of strikethrough that holds the selection, in one
// walk of the parsed tree. A node counts only where the text holds its delimiters at both ends, so
// a node whose source range is off never makes a command replace words.
struct StyleSpanFinder {
    struct Ancestor {
        TextRange range;
        qsizetype markerLength = 0;
    };

    TextRange selection;
    LineIndex lineIndex;
    QString text;
    // Lines of the text before the text the visited nodes were parsed from (a block's lineOffset).
    int lineOffset = 0;
    std::vector<Ancestor> ancestors;
    std::array<std::optional<StyleSpan>, std::size(MarkdownCommands::allInlineStyles)> found;

    // The finder after a walk of the document's blocks at the selection, the document being the
    // text's: emphasis never crosses a top-level block, so nothing else needs reading.
    static StyleSpanFinder overBlocks(const MarkdownDocument& document, const QString& text, TextRange selection);

    // Walks the node and what is below it on the selection's lines.
    void visit(const MarkdownNode& node);
    const std::optional<StyleSpan>& foundFor(MarkdownCommands::InlineStyle style) const { return found[size_t(style)]; }

    std::optional<TextRange> range(const MarkdownNode& node) const;
    // The text and code spans below the node, first to last.
    std::optional<TextRange> textExtent(const MarkdownNode& node) const;

private:
    // The selection's first and last lines in the text.
    struct Lines {
        int first = 0;
        int last = 0;
    };
    void walk(const MarkdownNode& node, Lines lines);
    void enter(const MarkdownNode& node, MarkdownCommands::InlineStyle as, Lines lines);
    // The length of the delimiter that stands at both open and the matching close.
    std::optional<qsizetype> delimiterLength(MarkdownCommands::InlineStyle as, TextRange range, qsizetype peeled) const;
};

} // namespace bw
