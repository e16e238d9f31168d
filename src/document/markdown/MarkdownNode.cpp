/*
 * Gives access to nodes that hold no text or children themselves, only offsets into the strings,
 * nodes and tables of the tree they belong to. The accessors follow a raw pointer to that tree, so
 * the views, spans and references they return last only as long as something keeps the tree alive.
 */
#include "document/markdown/MarkdownNode.h"

#include "document/markdown/MarkdownTree.h"

#include <vector>

namespace bw {

std::span<const MarkdownNode> MarkdownNode::children() const
{
    if (m_childCount == 0)
        return {};
    // Siblings stand side by side in the tree's vector, so the first index and a count describe
    // them all.
    return std::span<const MarkdownNode>(m_tree->nodes.data() + m_firstChild, m_childCount);
}

MarkdownNode::Pointer MarkdownNode::sharedChild(qsizetype index) const
{
    return m_tree->pointer(child(index));
}

std::optional<SourceRange> MarkdownNode::sourceRange() const
{
    if (!(m_flags & hasRangeFlag))
        return std::nullopt;
    return m_range;
}

QStringView MarkdownNode::string(Slice slice) const
{
    return QStringView(m_tree->strings).mid(slice.offset, slice.length);
}

QStringView MarkdownNode::literal() const
{
    return string(m_literal);
}

QStringView MarkdownNode::language() const
{
    // Trimmed first, as a leading space would otherwise end the word at once: " cpp x=1" gives
    // "cpp".
    const QStringView info = string(m_second).trimmed();
    qsizetype end = 0;
    while (end < info.size() && !info[end].isSpace())
        ++end;
    return info.first(end);
}

std::optional<bool> MarkdownNode::taskChecked() const
{
    // No value means there is no task box, which differs from false, an unchecked one.
    if (!(m_flags & taskFlag))
        return std::nullopt;
    return bool(m_flags & checkedFlag);
}

std::span<const TableAlignment> MarkdownNode::columnAlignments() const
{
    if (m_table < 0)
        return {};
    return m_tree->tables[m_table].alignments;
}

TableCellSpan MarkdownNode::cellSpan(qsizetype row, qsizetype cell) const
{
    if (m_table < 0)
        return {};
    const auto& spans = m_tree->tables[m_table].spans;
    // Rows are checked against their own length, as each has its own list of spans.
    if (row < 0 || row >= qsizetype(spans.size()) || cell < 0 || cell >= qsizetype(spans[row].size()))
        return {};
    return spans[row][cell];
}

// A walk with its own stack: an alt text may nest emphasis thousands deep.
QString MarkdownNode::plainText() const
{
    QString out;
    std::vector<const MarkdownNode*> pending{this};
    while (!pending.empty()) {
        // The reference points into the tree, not the stack, so it outlives the pop.
        const MarkdownNode& node = *pending.back();
        pending.pop_back();
        switch (node.m_kind) {
        case MarkdownNodeKind::text:
        case MarkdownNodeKind::inlineCode:
            out += node.literal();
            break;
        case MarkdownNodeKind::softBreak:
        case MarkdownNodeKind::lineBreak:
            out += QLatin1Char(' ');
            break;
        default:
            // Pushed last to first, so the first child is popped next and the text comes out in
            // order.
            for (auto child = node.children().rbegin(); child != node.children().rend(); ++child)
                pending.push_back(&*child);
        }
    }
    return out;
}

MarkdownNode::Pointer MarkdownNode::makeCodeBlock(const QString& language, const QString& code)
{
    auto tree = std::make_shared<MarkdownTree>();
    tree->strings = code + language;
    MarkdownNode node;
    // A shared pointer here would make the tree own itself and never be freed.
    node.m_tree = tree.get();
    node.m_kind = MarkdownNodeKind::codeBlock;
    node.m_flags = fencedFlag;
    // Code "x\n" with language "cpp" gives the literal {0, 2} and the info string {2, 3}.
    node.m_literal = {0, std::int32_t(code.size())};
    node.m_second = {std::int32_t(code.size()), std::int32_t(language.size())};
    tree->nodes.push_back(node);
    return tree->root();
}

} // namespace bw
