#pragma once

#include "document/markdown/BlockRange.h"
#include "document/markdown/MarkdownNode.h"
#include "text/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace bw {

class AttributedText;
class MarkdownStyler;
class MarkdownDocument;
struct MarkdownTheme;
struct StylingContext;
struct StylingResult;

// What every pass of one styling run works on: the styler with its settings and pass fields,
// the storage being styled, the parsed document, the stretch being styled and the result so far.
struct StylingRun {
    // Nesting (quotes, lists, inline constructs) deeper than this is styled as plain text. The
    // passes recurse once per level and restyle each level's whole range, so a hostile line of
    // thousands of ">" or "*" would overflow the stack and take quadratic time; no writer nests
    // a hundred deep.
    static constexpr int deepestNesting = 100;

    MarkdownStyler& styler;
    AttributedText& storage;
    const MarkdownDocument& document;
    TextRange scope;
    StylingResult& result;

    const QString& text() const;
    const MarkdownTheme& theme() const;
    const StylingContext& stores() const;

    // The UTF-16 range of a node of the block being styled (the styler's lineOffset applies);
    // nothing when the node has no source range or a position does not map.
    std::optional<qsizetype> offsetOf(SourcePosition position) const;
    std::optional<TextRange> rangeOf(const MarkdownNode& node) const;

    // Whether the scope's text holds the needle.
    bool scopeContains(QStringView needle) const;

    // The document's blocks that start inside the scope, in order.
    std::span<const BlockRange> scopeBlocks() const;
    // The document's block before one of scopeBlocks(), or null for its first block.
    const BlockRange* blockBefore(const BlockRange& scopeBlock) const;

    // The blocks a document-wide pass searches: starting inside the scope, ending within the
    // storage, and neither front matter, code, a thematic break nor (unless asked) an HTML block.
    std::vector<const BlockRange*> passBlocks(bool includeHtmlBlocks = false) const;

    // The scope's blocks and the one before them, read from the document on first asking: the
    // document hands out blocks by value.
    struct ScopeBlocks {
        bool read = false;
        std::vector<BlockRange> blocks;
        std::optional<BlockRange> before;
    };
    mutable ScopeBlocks readBlocks = {};
};

} // namespace bw
