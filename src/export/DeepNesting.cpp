#include "export/DeepNesting.h"

#include "document/markdown/MarkdownNode.h"

namespace bw::DeepNesting {

namespace {

bool holdsBlocks(const MarkdownNode& node)
{
    return node.isBlock() && node.childCount() > 0 && node.child(0).isBlock();
}

QString textOf(const MarkdownNode& node)
{
    if (node.kind() == MarkdownNodeKind::codeBlock || node.kind() == MarkdownNodeKind::htmlBlock)
        return node.literal().toString();
    return node.plainText();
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

} // namespace bw::DeepNesting
