/*
 * Writes a Markdown tree as HTML by walking it depth first and appending to `output`. visit()
 * chooses the markup for a node and visitChildren() goes one level down, counting in m_depth, from
 * which DeepNesting tells when a branch must be written flat instead of recursed into. Text and
 * attribute values are escaped on the way out, while raw HTML keeps its markup and only passes
 * through LinkSafety. Headings leave this recursion and are walked with a stack of their own.
 */
#include "export/HtmlFormatter.h"

#include "document/markdown/MarkdownNode.h"
#include "export/DeepNesting.h"
#include "export/LinkSafety.h"

#include <vector>

namespace bw {

namespace {

// Goes over the text once, so the "&" of an entity it has just written is not escaped again: a <
// "b" becomes a &lt; &quot;b&quot; with quote set. Apostrophes stay as they are, so an escaped
// attribute value must stand between double quotes.
QString escaped(QStringView text, bool quote)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += quote ? QStringLiteral("&quot;") : QStringLiteral("\"");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The result begins with a space, so it can follow the tag name directly; a column without
// alignment adds nothing.
QString alignment(TableAlignment align)
{
    switch (align) {
    case TableAlignment::left:
        return QStringLiteral(" align=\"left\"");
    case TableAlignment::center:
        return QStringLiteral(" align=\"center\"");
    case TableAlignment::right:
        return QStringLiteral(" align=\"right\"");
    case TableAlignment::none:
        break;
    }
    return {};
}

} // namespace

QString HtmlFormatter::escapedText(QStringView text)
{
    return escaped(text, false);
}

QString HtmlFormatter::escapedAttribute(QStringView text)
{
    return escaped(text, true);
}

void HtmlFormatter::visit(const MarkdownNode& node)
{
    // This comes before the choice by kind, so that it holds for whatever node is visited.
    // Returning here is what ends the recursion on a deeply nested branch.
    if (DeepNesting::writesFlat(node, m_depth)) {
        writeFlat(node);
        return;
    }
    switch (node.kind()) {
    case MarkdownNodeKind::paragraph:
        output += QStringLiteral("<p>");
        visitChildren(node);
        output += QStringLiteral("</p>\n");
        break;
    case MarkdownNodeKind::heading:
        writeHeading(node);
        break;
    case MarkdownNodeKind::blockQuote:
        output += QStringLiteral("<blockquote>\n");
        visitChildren(node);
        output += QStringLiteral("</blockquote>\n");
        break;
    case MarkdownNodeKind::codeBlock:
        writeCodeBlock(node);
        break;
    case MarkdownNodeKind::thematicBreak:
        output += QStringLiteral("<hr />\n");
        break;
    case MarkdownNodeKind::htmlBlock:
    case MarkdownNodeKind::inlineHtml:
        // The literal is markup already, including the inline HTML that preparation put in;
        // escaping it would show its tags as text.
        output += LinkSafety::withoutScriptTargets(node.literal());
        break;
    case MarkdownNodeKind::unorderedList:
        output += QStringLiteral("<ul>\n");
        visitChildren(node);
        output += QStringLiteral("</ul>\n");
        break;
    case MarkdownNodeKind::orderedList:
        output += QStringLiteral("<ol");
        // HTML numbers a list from 1 by itself, so only another start is written: a list beginning
        // at 3 opens with <ol start="3">.
        if (node.listStart() != 1)
            output += QStringLiteral(" start=\"") + QString::number(node.listStart()) + u'"';
        output += QStringLiteral(">\n");
        visitChildren(node);
        output += QStringLiteral("</ol>\n");
        break;
    case MarkdownNodeKind::listItem:
        writeListItem(node);
        break;
    case MarkdownNodeKind::table:
        writeTable(node);
        break;
    case MarkdownNodeKind::text:
        output += escapedText(node.literal());
        break;
    case MarkdownNodeKind::inlineCode:
        output += QStringLiteral("<code>") + escapedText(node.literal()) + QStringLiteral("</code>");
        break;
    case MarkdownNodeKind::emphasis:
        wrapChildren(node, "em");
        break;
    case MarkdownNodeKind::strong:
        wrapChildren(node, "strong");
        break;
    case MarkdownNodeKind::strikethrough:
        wrapChildren(node, "del");
        break;
    case MarkdownNodeKind::link:
        writeLink(node);
        break;
    case MarkdownNodeKind::image:
        writePicture(node);
        break;
    case MarkdownNodeKind::lineBreak:
        output += QStringLiteral("<br />\n");
        break;
    case MarkdownNodeKind::softBreak:
        // Without hard breaks the line end stays a plain newline, which a browser shows as a
        // space.
        output += lineBreaks == LineBreaks::hard ? QStringLiteral("<br />\n") : QStringLiteral("\n");
        break;
    default:
        // A kind with no case of its own writes no tag, but its content still goes out.
        visitChildren(node);
        break;
    }
}

void HtmlFormatter::visitChildren(const MarkdownNode& node)
{
    // Raised and lowered around the whole loop, so siblings are visited at the same depth. An
    // unbalanced count would make later, shallow nodes look deep.
    ++m_depth;
    for (const MarkdownNode& child : node.children())
        visit(child);
    --m_depth;
}

void HtmlFormatter::writeFlat(const MarkdownNode& node)
{
    // An inline node stands inside a block that is already open, so it gives bare text; a
    // paragraph is written only for the texts of a block. Both still need escaping, as the
    // flattened text is plain.
    if (!node.isBlock()) {
        output += escapedText(node.plainText());
        return;
    }
    for (const QString& text : DeepNesting::blockTexts(node))
        output += QStringLiteral("<p>") + escapedText(text) + QStringLiteral("</p>\n");
}

void HtmlFormatter::wrapChildren(const MarkdownNode& node, const char* tag)
{
    // The name goes out unescaped, so callers must pass a fixed tag name.
    const QString name = QString::fromLatin1(tag);
    output += u'<' + name + u'>';
    visitChildren(node);
    output += QStringLiteral("</") + name + u'>';
}

void HtmlFormatter::writeHeading(const MarkdownNode& heading)
{
    const QString level = QString::number(heading.headingLevel());
    output += QStringLiteral("<h") + level + u'>';
    writeHeadingText(heading);
    output += QStringLiteral("</h") + level + QStringLiteral(">\n");
}

// Markup inside a heading is not kept, but its inline HTML is: that is where preparation puts
// footnote references and highlights. A walk with its own stack: emphasis may nest thousands deep.
void HtmlFormatter::writeHeadingText(const MarkdownNode& heading)
{
    std::vector<const MarkdownNode*> pending;
    const auto pushChildren = [&](const MarkdownNode& node) {
        // Pushed last to first, because the stack gives back the newest entry: children a, b, c
        // are stored as c, b, a, and a is popped first. What a itself pushes then comes out before
        // b, which keeps the reading order.
        for (auto child = node.children().rbegin(); child != node.children().rend(); ++child)
            pending.push_back(&*child);
    };
    pushChildren(heading);
    while (!pending.empty()) {
        const MarkdownNode& node = *pending.back();
        pending.pop_back();
        switch (node.kind()) {
        case MarkdownNodeKind::text:
        // Code in a heading keeps its text but loses its <code> tags.
        case MarkdownNodeKind::inlineCode:
            output += escapedText(node.literal());
            break;
        case MarkdownNodeKind::inlineHtml:
            output += LinkSafety::withoutScriptTargets(node.literal());
            break;
        case MarkdownNodeKind::softBreak:
        case MarkdownNodeKind::lineBreak:
            // The space keeps the words on either side of a break from running together.
            output += u' ';
            break;
        default:
            // Emphasis, links and the like add no tags here; only what lies inside them is queued.
            pushChildren(node);
            break;
        }
    }
}

void HtmlFormatter::writeCodeBlock(const MarkdownNode& code)
{
    output += QStringLiteral("<pre><code");
    const QStringView language = code.language();
    if (!language.isEmpty())
        output += QStringLiteral(" class=\"language-") + escapedAttribute(language) + u'"';
    // No line break may stand between <code> and the text, since <pre> would show it as an empty
    // first line.
    output += u'>' + escapedText(code.literal()) + QStringLiteral("</code></pre>\n");
}

void HtmlFormatter::writeListItem(const MarkdownNode& item)
{
    output += QStringLiteral("<li>");
    // Three cases: no value means an ordinary item without a box, false an empty box, true a
    // ticked one.
    if (const std::optional<bool> checked = item.taskChecked()) {
        output += QStringLiteral("<input type=\"checkbox\" disabled=\"\"");
        if (*checked)
            output += QStringLiteral(" checked=\"\"");
        output += QStringLiteral(" /> ");
    }
    visitChildren(item);
    output += QStringLiteral("</li>\n");
}

void HtmlFormatter::writeTable(const MarkdownNode& table)
{
    output += QStringLiteral("<table>\n<thead>\n");
    bool bodyOpen = false;
    for (const MarkdownNode& row : table.children()) {
        // The header row closes the <thead> opened above, so it has to be the table's first row.
        if (row.isHeaderRow()) {
            writeTableRow(row, table);
            output += QStringLiteral("</thead>\n");
            continue;
        }
        // The body is opened by the first row that needs it, so a table with only a header gets no
        // empty <tbody>.
        if (!bodyOpen) {
            output += QStringLiteral("<tbody>\n");
            bodyOpen = true;
        }
        writeTableRow(row, table);
    }
    if (bodyOpen)
        output += QStringLiteral("</tbody>\n");
    output += QStringLiteral("</table>\n");
}

void HtmlFormatter::writeTableRow(const MarkdownNode& row, const MarkdownNode& table)
{
    const QString tag = row.isHeaderRow() ? QStringLiteral("th") : QStringLiteral("td");
    const auto alignments = table.columnAlignments();
    output += QStringLiteral("<tr>\n");
    for (const MarkdownNode& cell : row.children()) {
        // Spans are looked up by position in the tree, where covered cells still count. If cell 0
        // spans two columns, cell 1 is skipped and cell 2 still takes the alignment of column 2.
        const TableCellSpan span = table.cellSpan(row.indexInParent(), cell.indexInParent());
        if (span.isCovered())
            continue;
        output += u'<' + tag;
        // A row may hold more cells than there are alignments; those beyond the end get no align
        // attribute.
        if (cell.indexInParent() < qsizetype(alignments.size()))
            output += alignment(alignments[cell.indexInParent()]);
        if (span.rowSpan > 1)
            output += QStringLiteral(" rowspan=\"") + QString::number(span.rowSpan) + u'"';
        if (span.columnSpan > 1)
            output += QStringLiteral(" colspan=\"") + QString::number(span.columnSpan) + u'"';
        output += u'>';
        // Rows and cells are looped over without visitChildren(), so a cell's content counts as
        // only one level deeper than the table.
        visitChildren(cell);
        output += QStringLiteral("</") + tag + QStringLiteral(">\n");
    }
    output += QStringLiteral("</tr>\n");
}

void HtmlFormatter::writeLink(const MarkdownNode& link)
{
    output += QStringLiteral("<a");
    // A script link stays a link, without its target, as cmark-gfm's safe mode writes it.
    if (LinkSafety::runsScript(link.destination()))
        output += QStringLiteral(" href=\"\"");
    else if (!link.destination().isEmpty())
        output += QStringLiteral(" href=\"") + escapedAttribute(link.destination()) + u'"';
    output += u'>';
    visitChildren(link);
    output += QStringLiteral("</a>");
}

void HtmlFormatter::writePicture(const MarkdownNode& picture)
{
    output += QStringLiteral("<img");
    // As with links, a script target leaves an empty attribute, whereas a picture without a
    // destination gets no src at all.
    if (LinkSafety::runsScript(picture.destination()))
        output += QStringLiteral(" src=\"\"");
    else if (!picture.destination().isEmpty())
        output += QStringLiteral(" src=\"") + escapedAttribute(picture.destination()) + u'"';
    if (!picture.title().isEmpty())
        output += QStringLiteral(" title=\"") + escapedAttribute(picture.title()) + u'"';
    output += QStringLiteral(" />");
}

} // namespace bw
