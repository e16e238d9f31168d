#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace bw::MarkdownCommands {

// The inline styles the Format menu, the popover and the controller toggle; the raw value names
// the usage feature of each.
enum class InlineStyle { bold, italic, strikethrough, highlight };

inline constexpr InlineStyle allInlineStyles[]{
    InlineStyle::bold, InlineStyle::italic, InlineStyle::strikethrough, InlineStyle::highlight};

QString rawValue(InlineStyle style);
std::optional<InlineStyle> inlineStyle(QStringView rawValue);
// Written on both sides of the styled text.
QString marker(InlineStyle style);

} // namespace bw::MarkdownCommands
