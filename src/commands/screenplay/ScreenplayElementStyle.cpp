/*
 * Maps screenplay element styles to identifiers and menu titles, and maps identifiers or parsed
 * line kinds back to styles. The functions are plain lookups without state. The lookup by
 * identifier runs through rawValue itself, so the two directions cannot drift apart.
 */
#include "commands/screenplay/ScreenplayElementStyle.h"

namespace bw {

// The identifiers must stay distinct, as the reverse lookup returns the first match. The switch
// has no default, which lets a compiler warn when a new style is left out; the empty string at the
// end is for values outside the enum.
QString rawValue(ScreenplayElementStyle style)
{
    switch (style) {
    case ScreenplayElementStyle::sceneHeading:
        return QStringLiteral("sceneHeading");
    case ScreenplayElementStyle::action:
        return QStringLiteral("action");
    case ScreenplayElementStyle::character:
        return QStringLiteral("character");
    case ScreenplayElementStyle::parenthetical:
        return QStringLiteral("parenthetical");
    case ScreenplayElementStyle::dialogue:
        return QStringLiteral("dialogue");
    case ScreenplayElementStyle::transition:
        return QStringLiteral("transition");
    case ScreenplayElementStyle::centered:
        return QStringLiteral("centered");
    }
    return {};
}

// For display only. A title can be reworded without touching the lookup by identifier, which does
// not accept titles.
QString title(ScreenplayElementStyle style)
{
    switch (style) {
    case ScreenplayElementStyle::sceneHeading:
        return QStringLiteral("Scene Heading");
    case ScreenplayElementStyle::action:
        return QStringLiteral("Action");
    case ScreenplayElementStyle::character:
        return QStringLiteral("Character");
    case ScreenplayElementStyle::parenthetical:
        return QStringLiteral("Parenthetical");
    case ScreenplayElementStyle::dialogue:
        return QStringLiteral("Dialogue");
    case ScreenplayElementStyle::transition:
        return QStringLiteral("Transition");
    case ScreenplayElementStyle::centered:
        return QStringLiteral("Centered");
    }
    return {};
}

std::optional<ScreenplayElementStyle> screenplayElementStyle(QStringView raw)
{
    // The comparison is exact and case-sensitive: "action" is found, "Action" and an empty string
    // are not. A style missing from allScreenplayElementStyles would never be found.
    for (ScreenplayElementStyle style : allScreenplayElementStyles)
        if (rawValue(style) == raw)
            return style;
    return std::nullopt;
}

std::optional<ScreenplayElementStyle> screenplayElementStyle(Screenplay::Element::Kind kind)
{
    using Kind = Screenplay::Element::Kind;
    switch (kind) {
    case Kind::sceneHeading:
        return ScreenplayElementStyle::sceneHeading;
    case Kind::action:
        return ScreenplayElementStyle::action;
    case Kind::character:
        return ScreenplayElementStyle::character;
    case Kind::parenthetical:
        return ScreenplayElementStyle::parenthetical;
    case Kind::dialogue:
    // Lyrics share the dialogue style, so a line that parses as a lyric also passes when
    // ScreenplayElementCommands checks for dialogue.
    case Kind::lyric:
        return ScreenplayElementStyle::dialogue;
    case Kind::transition:
        return ScreenplayElementStyle::transition;
    case Kind::centered:
        return ScreenplayElementStyle::centered;
    case Kind::section:
    case Kind::titleKey:
    case Kind::titleValue:
    case Kind::synopsis:
    case Kind::pageBreak:
    case Kind::boneyard:
    case Kind::blank:
        // An empty result equals no style, so a line of these kinds fails that check whichever
        // style was asked for.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace bw
