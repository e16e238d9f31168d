#pragma once

#include "document/markdown/MarkdownNode.h"
#include "text/TextRange.h"

namespace bw {

enum class BlockKind { frontMatter, heading, paragraph, codeBlock, blockquote, list, thematicBreak, htmlBlock, table };

// One top-level block of a parsed document.
struct BlockRange {
    // Never empty.
    TextRange utf16Range;
    BlockKind kind = BlockKind::paragraph;
    // The block's node as the parser gave it, or a code block made for front matter.
    MarkdownNode::Pointer markup;
    // Lines of the text before the text the node was parsed from: the node's line plus this is
    // its line in the document's text. Columns need no correction.
    int lineOffset = 0;
};

} // namespace bw
