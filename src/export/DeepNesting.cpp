/*
 * Keeps deep trees and deep HTML within a fixed depth without recursing itself. For a Markdown
 * node too deep to descend into, one function decides whether to write it flat and another gathers
 * its blocks' texts with an explicit stack. For raw HTML, a single pass reads one tag after
 * another, counts the open elements and leaves out tags beyond the limit.
 */
#include "export/DeepNesting.h"

#include "document/markdown/MarkdownNode.h"

#include <algorithm>
#include <utility>

namespace bw::DeepNesting {

namespace {

bool holdsBlocks(const MarkdownNode& node)
{
    // The first child stands for all: a node holds either blocks or inline content.
    return node.isBlock() && node.childCount() > 0 && node.child(0).isBlock();
}

QString textOf(const MarkdownNode& node)
{
    if (node.kind() == MarkdownNodeKind::codeBlock || node.kind() == MarkdownNodeKind::htmlBlock)
        return node.literal().toString();
    return node.plainText();
}

enum class TagKind { opening, closing, other };

// The defaults mean an unfinished tag, which ends the scan in boundedHtml.
struct Tag {
    TagKind kind = TagKind::other;
    // Just past the tag; -1 when the text from the "<" on is no tag.
    qsizetype end = -1;
};

bool isVoidElement(QStringView name)
{
    static const char16_t* const names[] = {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link",
        u"meta", u"param", u"source", u"track", u"wbr"};
    return std::any_of(std::begin(names), std::end(names),
        [&](const char16_t* v) { return name.compare(QStringView(v), Qt::CaseInsensitive) == 0; });
}

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// A quoted ">" in an attribute value ends the tag early; the rest reads as text, and the depth
// stays right.
Tag tagAt(const QString& html, qsizetype at)
{
    if (QStringView(html).mid(at).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QStringLiteral("-->"), at + 4);
        return {TagKind::other, close < 0 ? -1 : close + 3};
    }
    const bool closing = at + 1 < html.size() && html[at + 1] == u'/';
    // A closing tag's name starts one character later, past the slash.
    const qsizetype nameStart = at + 1 + closing;
    qsizetype nameEnd = nameStart;
    while (nameEnd < html.size() && isNameCharacter(html[nameEnd]))
        ++nameEnd;
    // A "<" with no name after it, as in "a < b", is stepped over by one character, so the search
    // goes on right behind it.
    if (nameEnd == nameStart || !html[nameStart].isLetter())
        return {TagKind::other, at + 1};
    const qsizetype close = html.indexOf(u'>', nameEnd);
    if (close < 0)
        return {};
    const bool selfClosing = html[close - 1] == u'/';
    // Void elements have no closing tag to bring the depth down again, so counting "<br>" as
    // opening would raise it for the rest of the text.
    if (isVoidElement(QStringView(html).mid(nameStart, nameEnd - nameStart)) || (selfClosing && !closing))
        return {TagKind::other, close + 1};
    return {closing ? TagKind::closing : TagKind::opening, close + 1};
}

} // namespace

bool writesFlat(const MarkdownNode& node, int depth)
{
    switch (node.kind()) {
    case MarkdownNodeKind::listItem:
    case MarkdownNodeKind::tableRow:
    case MarkdownNodeKind::tableCell:
        return false;
    default:
        return depth >= deepestLevel;
    }
}

// A walk with its own stack, like plainText's.
std::vector<QString> blockTexts(const MarkdownNode& node)
{
    std::vector<QString> texts;
    std::vector<const MarkdownNode*> pending{&node};
    while (!pending.empty()) {
        const MarkdownNode& next = *pending.back();
        pending.pop_back();
        if (holdsBlocks(next)) {
            // Pushed last to first, so that the first child is popped first and the texts come out
            // in document order.
            for (auto child = next.children().rbegin(); child != next.children().rend(); ++child)
                pending.push_back(&*child);
            continue;
        }
        QString text = textOf(next);
        if (!text.isEmpty())
            texts.push_back(std::move(text));
    }
    return texts;
}

QString boundedHtml(const QString& html)
{
    QString out;
    qsizetype done = 0;
    int depth = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at)) {
        const Tag tag = tagAt(html, at);
        if (tag.end < 0)
            break;
        bool past = false;
        if (tag.kind == TagKind::opening)
            past = ++depth > deepestLevel;
        else if (tag.kind == TagKind::closing)
            past = std::exchange(depth, std::max(depth - 1, 0)) > deepestLevel;
        if (past) {
            // Copies what lies between the last dropped tag and this one; kept tags go along with
            // the text around them.
            out += QStringView(html).mid(done, at - done);
            done = tag.end;
        }
        at = tag.end;
    }
    // A dropped tag always moves done past 0, so here nothing was left out.
    if (done == 0)
        return html;
    out += QStringView(html).mid(done);
    return out;
}

} // namespace bw::DeepNesting
