/*
 * Walks a Markdown tree and appends its reading text to output. visit picks the form for each node
 * kind, visitChildren keeps depth in step with the tree level, and endBlock closes a block with an
 * empty line. A list item is written by a renderer of its own, which gets copies of the list stack
 * and the depth, so that its text can be trimmed and closed up before it joins the output. The
 * empty line after the last block stays in output.
 */
#include "export/PlainTextRenderer.h"

#include "document/markdown/MarkdownNode.h"
#include "export/DeepNesting.h"
#include "text/CharacterSets.h"

#include <QStringDecoder>
#include <QUrl>

namespace bw {

namespace {

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r';
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The test sees single UTF-16 units, so a character beyond U+FFFF reaches it as two surrogates.
QString withoutTrailing(const QString& text, bool (*matches)(char32_t))
{
    qsizetype end = text.size();
    while (end > 0 && matches(text[end - 1].unicode()))
        --end;
    return text.left(end);
}

QString withoutLeading(const QString& text, bool (*matches)(char32_t))
{
    qsizetype start = 0;
    while (start < text.size() && matches(text[start].unicode()))
        ++start;
    return text.mid(start);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Percent escapes decoded, or the text as it is when an escape is malformed or the bytes are no
// UTF-8.
QString percentDecoded(const QString& text)
{
    // QByteArray::fromPercentEncoding reports no malformed escape, so they are looked for first:
    // "100%" comes back as it is, "a%20b" as "a b".
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1))
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
            return text;
    // Stateless makes a sequence cut off at the end, such as "%C3" alone, count as an error
    // instead of being kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call is lazy: turning its result into a QString does the decoding, so hasError
    // can only be asked afterwards.
    const QString decoded = decoder(QByteArray::fromPercentEncoding(text.toUtf8()));
    return decoder.hasError() ? text : decoded;
}

QString lastPathComponent(QStringView path)
{
    // "pics/a.png/" gives "a.png". The size check keeps a lone "/", which would otherwise end up
    // empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 || path.size() == 1 ? path : path.mid(slash + 1)).toString();
}

} // namespace

QString PlainTextRenderer::trimmedBlockText(const QString& text)
{
    return withoutLeading(withoutTrailing(text, CharacterSets::isWhitespaceOrNewline), isLineBreak);
}

void PlainTextRenderer::visit(const MarkdownNode& node)
{
    // Has to come before the switch: writeFlat does not call visit again, so the recursion ends
    // here.
    if (DeepNesting::writesFlat(node, depth)) {
        writeFlat(node);
        return;
    }
    switch (node.kind()) {
    case MarkdownNodeKind::paragraph:
    case MarkdownNodeKind::heading:
        visitChildren(node);
        endBlock();
        break;
    case MarkdownNodeKind::thematicBreak:
        // After a block that already ended in an empty line this adds nothing.
        endBlock();
        break;
    case MarkdownNodeKind::codeBlock:
        // Only line breaks are taken off the start, so the first line of code keeps its
        // indentation.
        output += withoutLeading(withoutTrailing(node.literal().toString(), isLineBreak), isLineBreak);
        endBlock();
        break;
    case MarkdownNodeKind::unorderedList:
    case MarkdownNodeKind::orderedList:
        // The count starts at 0 because writeListItem raises it before it writes the number.
        listStack.push_back({node.kind() == MarkdownNodeKind::orderedList, 0});
        visitChildren(node);
        listStack.pop_back();
        endBlock();
        break;
    case MarkdownNodeKind::listItem:
        writeListItem(node);
        break;
    case MarkdownNodeKind::table:
        for (const MarkdownNode& row : node.children())
            writeTableRow(row, node);
        endBlock();
        break;
    case MarkdownNodeKind::text:
    case MarkdownNodeKind::inlineCode:
        output += node.literal();
        break;
    case MarkdownNodeKind::softBreak:
    case MarkdownNodeKind::lineBreak:
        output += u'\n';
        break;
    case MarkdownNodeKind::link:
        visitChildren(node);
        if (!node.destination().isEmpty())
            output += QStringLiteral(" (") + node.destination().toString() + u')';
        break;
    case MarkdownNodeKind::image:
        writePicture(node);
        break;
    case MarkdownNodeKind::htmlBlock:
    case MarkdownNodeKind::inlineHtml:
        break;
    default:
        visitChildren(node);
        break;
    }
}

void PlainTextRenderer::visitChildren(const MarkdownNode& node)
{
    ++depth;
    for (const MarkdownNode& child : node.children())
        visit(child);
    --depth;
}

void PlainTextRenderer::writeFlat(const MarkdownNode& node)
{
    if (!node.isBlock()) {
        output += node.plainText();
        return;
    }
    for (const QString& text : DeepNesting::blockTexts(node)) {
        output += text;
        endBlock();
    }
}

// Every block ends with exactly one empty line. Only the end is trimmed: trimming the start too
// would strip the indentation of code that opens the text.
void PlainTextRenderer::endBlock()
{
    // Spaces go first, as they would hide line breaks already there: "a" and "a\n" both become
    // "a\n\n", and "a\n\n  " goes back to "a\n\n".
    qsizetype end = output.size();
    while (end > 0 && isSpaceOrTab(output[end - 1]))
        --end;
    output.truncate(end);
    if (output.endsWith(QStringLiteral("\n\n")))
        return;
    output += output.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
}

void PlainTextRenderer::writeListItem(const MarkdownNode& item)
{
    if (listStack.empty()) {
        visitChildren(item);
        return;
    }
    List& list = listStack.back();
    ++list.index;
    QString marker = list.ordered ? QString::number(list.index) + QStringLiteral(". ") : QString();
    // A task box follows the number but replaces the bullet: an open third item of an ordered list
    // starts with "3. □ ", a done one of an unordered list with "☑ ".
    if (const std::optional<bool> checked = item.taskChecked())
        marker += *checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u25A1 ");
    else if (!list.ordered)
        marker = QStringLiteral("\u2022 ");
    output += QStringLiteral("    ").repeated(qsizetype(listStack.size()) - 1) + marker;

    // Nested lists push onto the copied stack, so they indent themselves by their full level and
    // the item's text needs no further indentation here. The copied depth keeps the nesting limit
    // counting from the root.
    PlainTextRenderer children{QString(), listStack, depth};
    children.visitChildren(item);
    // An item "a" holding a list with "b" yields "a\n\n    • b\n\n"; trimmed and closed up it is
    // "a\n    • b", so the items stand on consecutive lines.
    output += trimmedBlockText(children.output).replace(QStringLiteral("\n\n"), QStringLiteral("\n")) + u'\n';
}

void PlainTextRenderer::writePicture(const MarkdownNode& picture)
{
    // A description of nothing but spaces and tabs counts as none; the file name then stands in,
    // so "pics/a%20b.png" gives "[a b.png]".
    if (!CharacterSets::trimmed(picture.plainText(), [](char32_t c) { return c == u' ' || c == u'\t'; }).isEmpty()) {
        visitChildren(picture);
        return;
    }
    if (!picture.destination().isEmpty())
        output += u'[' + percentDecoded(lastPathComponent(picture.destination())) + u']';
}

// Cells apart by tabs, one line per row, the header first; a cell covered by a span is left empty
// so the columns still line up.
void PlainTextRenderer::writeTableRow(const MarkdownNode& row, const MarkdownNode& table)
{
    for (const MarkdownNode& cell : row.children()) {
        // The tab is written before the span is looked at, so a covered middle cell gives
        // "a\t\tc".
        if (cell.indexInParent() > 0)
            output += u'\t';
        if (!table.cellSpan(row.indexInParent(), cell.indexInParent()).isCovered())
            visitChildren(cell);
    }
    output += u'\n';
}

} // namespace bw
