#pragma once

#include <QString>

#include <vector>

namespace bw {

class MarkdownNode;

// Writes a Markdown tree as reading text: no markup, list markers as bullets and numbers from 1,
// task boxes as ☐-like signs, links followed by their address, table rows as tab-separated lines.
// Nesting past DeepNesting's depth is written as plain blocks and text.
struct PlainTextRenderer {
    struct List {
        bool ordered = false;
        // The items written so far.
        int index = 0;
    };

    QString output;
    // Innermost last.
    std::vector<List> listStack;
    // Tree levels above the node being visited.
    int depth = 0;

    void visit(const MarkdownNode& node);

    // A block's text without white space and line breaks at its end and without line breaks at
    // its start; the indentation of its first line stays (it may be code).
    static QString trimmedBlockText(const QString& text);

private:
    void visitChildren(const MarkdownNode& node);
    void writeFlat(const MarkdownNode& node);
    void endBlock();
    void writeListItem(const MarkdownNode& item);
    void writePicture(const MarkdownNode& picture);
    void writeTableRow(const MarkdownNode& row, const MarkdownNode& table);
};

} // namespace bw
