/*
 * Maps each screenplay extra to a fixed string and back.
 */
#include "editor/ScreenplayExtra.h"

namespace bw {

QString rawValue(ScreenplayExtra extra)
{
    switch (extra) {
    case ScreenplayExtra::note:
        return QStringLiteral("note");
    case ScreenplayExtra::section:
        return QStringLiteral("section");
    case ScreenplayExtra::synopsis:
        return QStringLiteral("synopsis");
    case ScreenplayExtra::hidden:
        return QStringLiteral("hidden");
    case ScreenplayExtra::pageBreak:
        return QStringLiteral("pageBreak");
    }
    return {};
}

std::optional<ScreenplayExtra> screenplayExtra(QStringView raw)
{
    // Compared through rawValue(), so the two directions cannot drift apart; the match is
    // case-sensitive, and an unknown string gives nullopt.
    for (ScreenplayExtra extra : allScreenplayExtras)
        if (rawValue(extra) == raw)
            return extra;
    return std::nullopt;
}

} // namespace bw
