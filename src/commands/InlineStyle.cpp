/*
 * Holds the two fixed spellings of an inline style, its name and its Markdown marker, and turns a
 * name back into a style.
 */
#include "commands/InlineStyle.h"

namespace bw::MarkdownCommands {

QString rawValue(InlineStyle style)
{
    switch (style) {
    case InlineStyle::bold:
        return QStringLiteral("bold");
    case InlineStyle::italic:
        return QStringLiteral("italic");
    case InlineStyle::strikethrough:
        return QStringLiteral("strikethrough");
    case InlineStyle::highlight:
        return QStringLiteral("highlight");
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new style lacks its own.
    return {};
}

std::optional<InlineStyle> inlineStyle(QStringView rawValue)
{
    // Searches through rawValue, so each name is written once. The match is exact and
    // case-sensitive, and an unknown name gives nullopt.
    for (const InlineStyle style : allInlineStyles) {
        if (MarkdownCommands::rawValue(style) == rawValue)
            return style;
    }
    return std::nullopt;
}

QString marker(InlineStyle style)
{
    switch (style) {
    case InlineStyle::bold:
        return QStringLiteral("**");
    case InlineStyle::italic:
        return QStringLiteral("*");
    case InlineStyle::strikethrough:
        return QStringLiteral("~~");
    case InlineStyle::highlight:
        return QStringLiteral("==");
    }
    return {};
}

} // namespace bw::MarkdownCommands
