#pragma once

#include "document/HighlightColour.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"

#include <QColor>
#include <QFont>

#include <array>
#include <optional>

namespace bw {

// The fonts, colours and metrics one document is styled and drawn with (on screen, in print,
// in previews), all in points. Built from type settings and a palette; `forScreenplay` derives
// the screenplay variant by replacing the faces, spacings and measure.
struct MarkdownTheme {
    QFont bodyFont;
    QFont h1Font;
    QFont h2Font;
    QFont h3Font;
    QFont h4Font;
    QFont codeFont;
    QFont boldFont;
    QFont italicFont;
    QFont boldItalicFont;
    QColor textColor;
    QColor headingColor;
    QColor linkColor;
    QColor codeColor;
    QColor codeBackgroundColor;
    QColor codeKeywordColor;
    QColor codeStringColor;
    QColor codeNumberColor;
    QColor codeCommentColor;
    QColor blockquoteColor;
    // Markdown syntax characters.
    QColor syntaxColor;
    QColor thematicBreakColor;
    QColor backgroundColor;
    QColor caretColor;
    std::optional<QColor> accentColor;
    bool prefersDarkAppearance = false;
    qreal focusDimOpacity = 0.25;
    // Extra space between the lines of a paragraph.
    qreal lineSpacing = 0;
    // Space after a paragraph.
    qreal paragraphSpacing = 0;
    // Height factor of blank lines, 1 normally, down to 0.
    qreal blankLineScale = 1;
    qreal firstLineIndent = 0;
    qreal blockquoteIndent = 20;
    qreal listIndent = 24;
    int contentWidthInCharacters = 65;
    // The measure counts cells of the fixed-pitch body face, which a line holds exactly (screenplays).
    bool isFixedPitchMeasure = false;
    // Least horizontal inset of the text column in the editor.
    qreal minimumHorizontalPadding = 20;
    // Least room above and below the text in the editor.
    qreal verticalPadding = 40;
    // By list depth.
    std::array<char16_t, 3> bulletCharacters{u'\u2022', u'\u25E6', u'\u2023'};
    char16_t checkboxUnchecked = u'\u25A1';
    char16_t checkboxChecked = u'\u2611';
    // Text of checked tasks.
    QColor completedTaskColor;
    qreal thematicBreakThickness = 1.0;
    QColor highlightColor;
    // Find matches, painted behind the text; the current one stronger.
    QColor findColor;
    QColor currentFindColor;
    qreal codeBlockCornerRadius = 8;
    qreal codeBlockPaddingH = 18;
    qreal codeBlockPaddingV = 14;

    static MarkdownTheme make(const TypeSettings& type, const ColorTheme& colors);

    // The editor's theme from the screen type settings and the chosen palette, read from the
    // standard user defaults on every call; unchanged inputs return the theme built last.
    // Main thread only.
    static MarkdownTheme current(bool systemIsDark);

    // The width of the text column: the measure times the body font's average character width,
    // or its cell width for a fixed-pitch measure.
    qreal contentWidth() const;

    // The background of a coloured highlight.
    QColor highlightColorFor(MarkdownExtensions::HighlightColour colour) const;

    // The screenplay variant: typewriter faces at 0.8 of the body size, no paragraph spacing or
    // indent, 63 characters to the line. Meant to be applied once.
    MarkdownTheme forScreenplay() const;

    bool operator==(const MarkdownTheme&) const = default;

private:
    qreal measuredContentWidth() const;
};

} // namespace bw
