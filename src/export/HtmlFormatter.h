#pragma once

#include <QString>
#include <QStringView>

namespace bw {

class MarkdownNode;

// How the formatter writes a soft break: as the line break it was typed as, or as a hard break
// ("<br />"), so that the lines of a paragraph stay apart as they did on screen.
enum class LineBreaks { asWritten, hard };

// Writes a Markdown tree as HTML, with the same tags for every node kind as the tree's formatter
// of the original platform. Unlike that formatter it escapes what it writes: text, code and
// heading text as character data, destinations, titles and languages as attribute values; a
// target that would run script is written empty (LinkSafety). Raw HTML (blocks and inline) passes
// through as it stands. Nesting past DeepNesting's depth is written as plain paragraphs and text.
struct HtmlFormatter {
    LineBreaks lineBreaks = LineBreaks::asWritten;
    QString output;

    void visit(const MarkdownNode& node);

    // "&", "<" and ">" as entities.
    static QString escapedText(QStringView text);
    // The same and the double quote, for a double-quoted attribute value.
    static QString escapedAttribute(QStringView text);

private:
    void visitChildren(const MarkdownNode& node);
    void writeFlat(const MarkdownNode& node);
    void writeHeading(const MarkdownNode& heading);
    void writeHeadingText(const MarkdownNode& node);
    void writeCodeBlock(const MarkdownNode& code);
    void writeListItem(const MarkdownNode& item);
    void writeTable(const MarkdownNode& table);
    void writeTableRow(const MarkdownNode& row, const MarkdownNode& table);
    void writeLink(const MarkdownNode& link);
    void writePicture(const MarkdownNode& picture);
    void wrapChildren(const MarkdownNode& node, const char* tag);

    // Tree levels above the node being visited.
    int m_depth = 0;
};

} // namespace bw
