#pragma once

#include "document/markdown/MarkdownNode.h"

#include <QString>

#include <memory>
#include <vector>

namespace bw {

// The storage behind one parsed tree: its nodes (the children of each node side by side), one
// string that every node's text is a slice of, and the column facts of its tables.
struct MarkdownTree : std::enable_shared_from_this<MarkdownTree> {
    struct Table {
        std::vector<TableAlignment> alignments;
        std::vector<std::vector<TableCellSpan>> spans;
    };

    std::vector<MarkdownNode> nodes;
    QString strings;
    std::vector<Table> tables;

    MarkdownNode::Pointer root() const { return pointer(nodes.front()); }
    MarkdownNode::Pointer pointer(const MarkdownNode& node) const
    {
        return MarkdownNode::Pointer(shared_from_this(), &node);
    }
};

} // namespace bw
