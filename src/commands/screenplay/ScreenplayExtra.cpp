/*
 * Gives each screenplay extra its identifier and menu title, and finds an extra by its identifier.
 */
#include "commands/screenplay/ScreenplayExtra.h"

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

// Titles may differ from identifiers in more than case: hidden is shown as "Hide Text", which
// screenplayExtra would not recognise.
QString title(ScreenplayExtra extra)
{
    switch (extra) {
    case ScreenplayExtra::note:
        return QStringLiteral("Note");
    case ScreenplayExtra::section:
        return QStringLiteral("Section");
    case ScreenplayExtra::synopsis:
        return QStringLiteral("Synopsis");
    case ScreenplayExtra::hidden:
        return QStringLiteral("Hide Text");
    case ScreenplayExtra::pageBreak:
        return QStringLiteral("Page Break");
    }
    return {};
}

std::optional<ScreenplayExtra> screenplayExtra(QStringView raw)
{
    // Searches allScreenplayExtras, so a new extra has to be listed there as well as in rawValue.
    // Unknown or empty text gives none.
    for (ScreenplayExtra extra : allScreenplayExtras)
        if (rawValue(extra) == raw)
            return extra;
    return std::nullopt;
}

} // namespace bw
