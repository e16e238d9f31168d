/*
 * Turns type settings and a palette into a complete theme, and answers the measurements and
 * highlight colours that depend on it. Control usually enters through the current theme, which
 * reads the stored settings, picks the screen palette and rebuilds only when one of the two
 * differs from last time. The screenplay variant is a changed copy of a finished theme, so it
 * keeps the colours and swaps fonts, spacings and measure. Column width is worked out on demand
 * from the body font and remembered separately from the theme.
 */
#include "styling/theme/MarkdownTheme.h"

#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "settings/AppTheme.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ScreenplayType.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>
#include <optional>

namespace bw {

namespace {

// Replaces the alpha instead of scaling it, so a colour that was already translucent ends up at
// exactly the given value.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

bool hasBoldFace(const QString& family)
{
    // One bold style is enough. A family that lists no styles yields false, and the conversion
    // below then asks for no bold.
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::bold(family, style))
            return true;
    return false;
}

// Adds a trait only where the family has a face with it, as a font manager's conversion does:
// no synthesised bold or slanted faces.
QFont converted(const QFont& font, bool bold, bool italic)
{
    const QString family = font.family();
    return Font::withTraits(font, bold && hasBoldFace(family), italic && Font::hasItalicFace(family));
}

QFont headingFont(const TypeSettings& type, qreal factor)
{
    // Headings scale with the clamped base size: a base of 16 and a factor of 1.6 give 25.6
    // points. If the family yields no font, the bold system font stands in at that same size.
    const qreal size = factor * type.baseSize;
    const QFont font = TypeSettings::font(type.fontFamily, size).value_or(Font::system(size, Font::Weight::bold));
    return converted(font, true, false);
}

QColor orText(const std::optional<QColor>& color, const QColor& text)
{
    return color.value_or(text);
}

struct ThemeCache {
    TypeSettings settings;
    ColorTheme colors;
    MarkdownTheme theme;
};

} // namespace

MarkdownTheme MarkdownTheme::make(const TypeSettings& type, const ColorTheme& colors)
{
    // Everything below reads the clamped copy, so settings outside their ranges don't reach the
    // fonts or the metrics.
    const TypeSettings s = type.clamped();
    MarkdownTheme theme;
    theme.bodyFont = s.bodyFont();
    theme.codeFont = s.codeFont();
    const qreal naturalLineHeight = Font::lineHeight(theme.bodyFont);

    theme.h1Font = headingFont(s, 2.0);
    theme.h2Font = headingFont(s, 1.6);
    theme.h3Font = headingFont(s, 1.3);
    theme.h4Font = headingFont(s, 1.1);
    theme.boldFont = converted(theme.bodyFont, true, false);
    theme.italicFont = converted(theme.bodyFont, false, true);
    theme.boldItalicFont = converted(theme.boldFont, false, true);

    theme.textColor = colors.text;
    theme.headingColor = colors.text;
    theme.linkColor = colors.link;
    theme.codeColor = colors.text;
    theme.codeBackgroundColor = colors.codeBackground;
    theme.codeKeywordColor = orText(colors.codeKeyword, colors.text);
    theme.codeStringColor = orText(colors.codeString, colors.text);
    theme.codeNumberColor = orText(colors.codeNumber, colors.text);
    theme.codeCommentColor = withAlpha(colors.text, 0.6);
    theme.blockquoteColor = colors.text;
    theme.syntaxColor = colors.text;
    theme.thematicBreakColor = withAlpha(colors.text, 0.5);
    theme.backgroundColor = colors.page;
    theme.caretColor = colors.caret;
    theme.accentColor = colors.accent;
    theme.prefersDarkAppearance = colors.isDark;
    theme.focusDimOpacity = colors.focusDimOpacity;
    theme.completedTaskColor = withAlpha(colors.text, 0.5);
    theme.highlightColor = colors.highlight;
    // Both find colours share one yellow, chosen by the palette's darkness, and differ only in
    // alpha.
    const QColor findYellow = colors.isDark ? QColor(214, 170, 0) : QColor(255, 221, 0);
    theme.findColor = withAlpha(findYellow, 0.4);
    theme.currentFindColor = withAlpha(findYellow, 0.9);

    // Only the excess over the font's own line height counts: a height of 1.4 on a natural 20 adds
    // 8 between lines. A setting below 1 would come out negative and is held at 0.
    theme.lineSpacing = std::max<qreal>(0, std::round((s.lineHeight - 1) * naturalLineHeight));
    // A negative paragraph setting adds no space after paragraphs but shrinks blank lines instead.
    // With a natural height of 20 and a line height of 1.4, a setting of 0.5 gives 14 of spacing
    // and a blank line scale of 1, while -0.4 gives 0 and 0.6.
    const qreal spacing = s.paragraphSpacing * naturalLineHeight * s.lineHeight;
    theme.paragraphSpacing = spacing < 0 ? 0 : std::round(spacing);
    theme.blankLineScale = 1 + std::min<qreal>(s.paragraphSpacing, 0);
    theme.firstLineIndent = s.bookFormatting ? std::round(s.baseSize * 1.5) : 0;
    theme.contentWidthInCharacters = s.measure;
    return theme;
}

MarkdownTheme MarkdownTheme::current(bool systemIsDark)
{
    static std::optional<ThemeCache> cache;
    const TypeSettings settings = TypeSettings::stored(TypeKeys::screen());
    const ColorTheme& colors = ColorTheme::forScreen(AppThemes::stored(), systemIsDark);
    // Compares by value, so a changed setting is noticed without anyone clearing the cache.
    // systemIsDark needs no place in the key because it acts only through the palette.
    if (cache && cache->settings == settings && cache->colors == colors)
        return cache->theme;
    // The key holds the settings as read, not the clamped copy that make works from, so the next
    // read is compared like with like.
    cache = ThemeCache{settings, colors, make(settings, colors)};
    return cache->theme;
}

qreal MarkdownTheme::contentWidth() const
{
    // Measuring shapes a sample line, and the styling passes ask on every keystroke near a table,
    // a formula or a picture: the last answer is kept per thread, for the font it was measured in.
    struct Measured {
        QFont font;
        bool fixedPitch = false;
        int characters = 0;
        qreal width = 0;
    };
    // Everything the measurement reads must be part of this key; a new input left out would bring
    // back stale widths. Two themes used in turn on one thread replace each other's entry.
    thread_local std::optional<Measured> last;
    if (last && last->fixedPitch == isFixedPitchMeasure && last->characters == contentWidthInCharacters
        && last->font == bodyFont)
        return last->width;
    last = Measured{bodyFont, isFixedPitchMeasure, contentWidthInCharacters, measuredContentWidth()};
    return last->width;
}

qreal MarkdownTheme::measuredContentWidth() const
{
    // Rounds up, since a column even a fraction narrower than its cells would break a full line
    // one character early.
    if (isFixedPitchMeasure)
        return std::ceil(QFontMetricsF(bodyFont).horizontalAdvance(u'0') * contentWidthInCharacters);
    static const QString pangram
        = QStringLiteral("The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs.");
    // Averaging over a sentence weighs letters, spaces and punctuation roughly as prose does,
    // which a single letter's width would not.
    const qreal averageWidth = QFontMetricsF(bodyFont).horizontalAdvance(pangram) / pangram.size();
    return std::round(averageWidth * contentWidthInCharacters);
}

QColor MarkdownTheme::highlightColorFor(MarkdownExtensions::HighlightColour colour) const
{
    using MarkdownExtensions::HighlightColour;
    using SystemAppearance::SystemColor;
    // The system tints are more opaque on a dark page. Yellow skips this alpha and uses the
    // theme's own highlight as it is.
    const qreal alpha = prefersDarkAppearance ? 0.45 : 0.3;
    auto system
        = [&](SystemColor name) { return withAlpha(SystemAppearance::color(name, prefersDarkAppearance), alpha); };
    switch (colour) {
    case HighlightColour::red:
        return system(SystemColor::red);
    case HighlightColour::orange:
        return system(SystemColor::orange);
    case HighlightColour::yellow:
        return highlightColor;
    case HighlightColour::green:
        return system(SystemColor::green);
    case HighlightColour::blue:
        return system(SystemColor::blue);
    case HighlightColour::purple:
        return system(SystemColor::purple);
    }
    // Covers a value outside the enumerators, which the switch lets through.
    return highlightColor;
}

MarkdownTheme MarkdownTheme::forScreenplay() const
{
    // Doubling before rounding and halving afterwards snaps to half points: a body size of 17
    // gives 13.6, then 27.2, 27 and finally 13.5.
    const qreal size = std::round(Font::pointSize(bodyFont) * 0.8 * 2) / 2;
    MarkdownTheme theme = *this;
    theme.bodyFont = ScreenplayType::font(size, false, false);
    theme.codeFont = theme.bodyFont;
    theme.boldFont = ScreenplayType::font(size, true, false);
    theme.italicFont = ScreenplayType::font(size, false, true);
    theme.boldItalicFont = ScreenplayType::font(size, true, true);
    theme.lineSpacing = 0;
    theme.paragraphSpacing = 0;
    theme.blankLineScale = 1.0;
    theme.firstLineIndent = 0;
    theme.contentWidthInCharacters = 63;
    // Switches the width from the average letter to the digit cell, which makes the 63 characters
    // above an exact count.
    theme.isFixedPitchMeasure = true;
    return theme;
}

} // namespace bw
