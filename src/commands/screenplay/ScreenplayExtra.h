#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <set>

namespace bw {

// The screenplay's notes, sections, synopses, hidden text and page breaks, in menu order.
enum class ScreenplayExtra { note, section, synopsis, hidden, pageBreak };

inline constexpr ScreenplayExtra allScreenplayExtras[]{ScreenplayExtra::note, ScreenplayExtra::section,
    ScreenplayExtra::synopsis, ScreenplayExtra::hidden, ScreenplayExtra::pageBreak};

using ScreenplayExtras = std::set<ScreenplayExtra>;

QString rawValue(ScreenplayExtra extra);
// The name shown in the menu and the popover.
QString title(ScreenplayExtra extra);
std::optional<ScreenplayExtra> screenplayExtra(QStringView rawValue);

} // namespace bw
