#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace bw::MarkdownCommands {

// The line styles the Format menu, the popover and the controller set; the raw value names the
// usage feature of each.
enum class BlockStyle { title, heading, subheading, body, bulleted, numbered, checklist, quote };

inline constexpr BlockStyle allBlockStyles[]{BlockStyle::title, BlockStyle::heading, BlockStyle::subheading,
    BlockStyle::body, BlockStyle::bulleted, BlockStyle::numbered, BlockStyle::checklist, BlockStyle::quote};

QString rawValue(BlockStyle style);
std::optional<BlockStyle> blockStyle(QStringView rawValue);

} // namespace bw::MarkdownCommands
