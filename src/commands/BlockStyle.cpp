/*
 * Gives each block style a fixed lowercase name and finds the style again from it. The reverse
 * lookup runs the forward one over allBlockStyles, so a style missing from that array would have a
 * name but could not be found by it.
 */
#include "commands/BlockStyle.h"

namespace bw::MarkdownCommands {

QString rawValue(BlockStyle style)
{
    switch (style) {
    case BlockStyle::title:
        return QStringLiteral("title");
    case BlockStyle::heading:
        return QStringLiteral("heading");
    case BlockStyle::subheading:
        return QStringLiteral("subheading");
    case BlockStyle::body:
        return QStringLiteral("body");
    case BlockStyle::bulleted:
        return QStringLiteral("bulleted");
    case BlockStyle::numbered:
        return QStringLiteral("numbered");
    case BlockStyle::checklist:
        return QStringLiteral("checklist");
    case BlockStyle::quote:
        return QStringLiteral("quote");
    }
    return {};
}

// The match is exact, case included: "quote" gives the style, "Quote" gives nullopt.
std::optional<BlockStyle> blockStyle(QStringView rawValue)
{
    for (const BlockStyle style : allBlockStyles) {
        if (MarkdownCommands::rawValue(style) == rawValue)
            return style;
    }
    return std::nullopt;
}

} // namespace bw::MarkdownCommands
