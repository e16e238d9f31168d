#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace bw {

// The screenplay markup that is not a line's element: notes, sections, synopses, hidden text
// (boneyards) and page breaks, in the order menus list them.
enum class ScreenplayExtra { note, section, synopsis, hidden, pageBreak };

inline constexpr ScreenplayExtra allScreenplayExtras[]{ScreenplayExtra::note, ScreenplayExtra::section,
    ScreenplayExtra::synopsis, ScreenplayExtra::hidden, ScreenplayExtra::pageBreak};

QString rawValue(ScreenplayExtra extra);
std::optional<ScreenplayExtra> screenplayExtra(QStringView rawValue);

} // namespace bw
