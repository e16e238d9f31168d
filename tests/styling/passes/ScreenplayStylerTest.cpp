/*
 * Runs the screenplay styler on short scripts and checks fonts, colours, indents, hidden marks and
 * focus dimming. The local style() parses a text, applies the styler to a storage holding the same
 * text, and returns storage and result together; the tests then look at single positions. The
 * stored string stays as typed: capitals come from glyph substitutions, and marks are hidden by
 * attributes as well as listed in hiddenRanges. The last two tests call ScreenplayStyler::apply
 * themselves, to start from old attributes or from a parse that does not fit the text.
 */
#include "support/QtPrinting.h"

#include "document/screenplay/Screenplay.h"
#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "settings/TypeKeys.h"
#include "styling/passes/ScreenplayStyler.h"
#include "styling/theme/ColorTheme.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// A column of 63 × 5 points makes the character unit exactly 5 (the face's "0" is wider).
constexpr qreal unit = 5;

// Made at the first call and shared from then on. A plain global would create its fonts before
// main has set up the application.
const MarkdownTheme& theme()
{
    static const MarkdownTheme screenplay
        = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()).forScreenplay();
    return screenplay;
}

struct Styled {
    AttributedText storage;
    StylingResult result;

    const TextAttributes& at(qsizetype index) const { return storage.attributesAt(index); }
    // Hidden means both transparent and set in a font of almost no size, so the character takes up
    // next to no room. A position without a font counts as shown, and the test for it must come
    // before the font is read.
    bool isHidden(qsizetype index) const
    {
        return at(index).foregroundColor == QColor(Qt::transparent) && at(index).font
            && Font::pointSize(*at(index).font) < 0.1;
    }
};

// The defaults hide the marks, dim nothing and have no caret, so most tests pass a text alone.
struct Settings {
    bool showsMarkdown = false;
    bool dims = false;
    std::optional<qsizetype> cursor;
};

Styled style(const QString& text, Settings settings = {})
{
    Styled styled{AttributedText(text), {}};
    // 63 units of 5 points give a column of 315 points.
    const ScreenplayStyler::Options options{theme(), settings.showsMarkdown, settings.dims, 63 * unit};
    styled.result = ScreenplayStyler::apply(styled.storage, Screenplay::parse(text), settings.cursor, options);
    return styled;
}

// Returns a copy, which lets callers pass a temporary Styled. A position without a paragraph style
// reads as a default one.
ParagraphStyle paragraphAt(const Styled& styled, qsizetype index)
{
    return styled.at(index).paragraphStyle.value_or(ParagraphStyle{});
}

TEST(ScreenplayStyler, SceneHeadingsAreBoldCapitalsWithALineAboveAllButTheFirst)
{
    const Styled styled = style(QStringLiteral("Title: My Script\n\nint. house - day\n\nAction.\n\nEXT. yard"));
    const qreal lineHeight = Font::lineHeight(theme().bodyFont);
    // Title key in the comment colour and shown; the value plain.
    EXPECT_EQ(styled.at(0).foregroundColor, theme().codeCommentColor);
    EXPECT_FALSE(styled.isHidden(0));
    EXPECT_EQ(styled.at(8).foregroundColor, theme().textColor);

    // 18 is the start of the first heading, after the title line and an empty line, and 45 the
    // start of the second. The title above the first heading does not earn it a line of space.
    EXPECT_EQ(styled.at(18).font, theme().boldFont);
    EXPECT_EQ(paragraphAt(styled, 18).paragraphSpacingBefore, 0);
    EXPECT_EQ(paragraphAt(styled, 18).minimumLineHeight, lineHeight);
    EXPECT_EQ(paragraphAt(styled, 18).maximumLineHeight, lineHeight);
    EXPECT_EQ(paragraphAt(styled, 45).paragraphSpacingBefore, lineHeight);

    // One entry per lower-case letter: the "i" at 18 maps to "I", 32 code units lower. "EXT" is
    // already in capitals and, like the dots and the hyphen, has no entry.
    GlyphSubstitutions capitals;
    for (const auto& [start, word] : {std::pair{18, u"int"}, {23, u"house"}, {31, u"day"}, {50, u"yard"}})
        for (qsizetype i = 0; word[i]; ++i)
            capitals.insert_or_assign(start + i, char16_t(word[i] - 32));
    EXPECT_EQ(styled.result.glyphSubstitutions, capitals);
    EXPECT_EQ(styled.storage.string(), QStringLiteral("Title: My Script\n\nint. house - day\n\nAction.\n\nEXT. yard"));
}

TEST(ScreenplayStyler, ElementGeometry)
{
    struct Case {
        const char* text;
        qsizetype index;
        TextAlignment alignment;
        qreal firstLineHead, head, tail;
    };
    // Widths are in character units; at 5 points a cue begins at 19.58 × 5 = 97.9. The leading
    // line break puts "JOHN" at 1 and the line after it at 6, or later where the cue has a "^".
    // Wrapped lines of a parenthetical start one unit further right than its first line, so they
    // line up behind the bracket.
    const Case cases[] = {
        {"\nJOHN\nHi.", 1, TextAlignment::left, 19.58 * unit, 19.58 * unit, 0},
        {"\nJOHN ^\nHi.", 1, TextAlignment::left, 19.58 * unit, 19.58 * unit, 0},
        {"\nJOHN\n(softly)\nHi.", 6, TextAlignment::left, 13.75 * unit, 14.75 * unit, 38.95 * unit},
        {"\nJOHN\nHi.", 6, TextAlignment::left, 9.86 * unit, 9.86 * unit, 44.06 * unit},
        {"\nJOHN\n~Song", 6, TextAlignment::left, 9.86 * unit, 9.86 * unit, 44.06 * unit},
        {">CUT TO:", 0, TextAlignment::right, 0, 0, 60 * unit},
        {"> THE END <", 0, TextAlignment::center, 0, 0, 0},
        {"Just action.", 0, TextAlignment::left, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ParagraphStyle paragraph = paragraphAt(style(QString::fromUtf8(c.text)), c.index);
        EXPECT_EQ(paragraph.alignment, c.alignment) << c.text;
        // The indents are products of fractions, so they are compared with a tiny tolerance
        // instead of exactly.
        EXPECT_NEAR(paragraph.firstLineHeadIndent, c.firstLineHead, 1e-9) << c.text;
        EXPECT_NEAR(paragraph.headIndent, c.head, 1e-9) << c.text;
        EXPECT_NEAR(paragraph.tailIndent, c.tail, 1e-9) << c.text;
    }
}

TEST(ScreenplayStyler, FountainMarksAreHidden)
{
    struct Case {
        const char* text;
        std::vector<TextRange> hidden;
    };
    // The space between a mark and its text goes with the mark: " ^" is {5, 2} and " <" is {9, 2}.
    // ">CUT TO:" has no such space and loses one character. The key of a title line is not a mark
    // and stays.
    const Case cases[] = {
        {"\nJOHN ^\nHi.", {{5, 2}}},
        {"> THE END <", {{0, 2}, {9, 2}}},
        {">CUT TO:", {{0, 1}}},
        {"### Act II", {{0, 4}}},
        {"!LOUD action", {{0, 1}}},
        {".flashback", {{0, 1}}},
        {"= A synopsis", {{0, 2}}},
        {"Title: x", {}},
    };
    for (const Case& c : cases) {
        const Styled styled = style(QString::fromUtf8(c.text));
        EXPECT_EQ(styled.result.hiddenRanges, c.hidden) << c.text;
        // The ranges in the result and the attributes in the storage are separate outputs and have
        // to agree on each hidden character.
        for (const TextRange range : c.hidden)
            for (qsizetype i = range.location; i < range.max(); ++i)
                EXPECT_TRUE(styled.isHidden(i)) << c.text << " at " << i;
    }
}

TEST(ScreenplayStyler, EmphasisFacesAndDelimiters)
{
    struct Case {
        const char* text;
        QFont font;
        bool underline;
        qsizetype delimiter;
    };
    // The single letter sits at index d, right after an opening mark of length d, and the closing
    // mark starts at d + 1. For "**a**" that is {0, 2} and {3, 2}, with an element of {0, 5}
    // around {2, 1}. Underscores underline and keep the body face.
    const Case cases[] = {
        {"*a*", theme().italicFont, false, 1},
        {"**a**", theme().boldFont, false, 2},
        {"***a***", theme().boldItalicFont, false, 3},
        {"_a_", theme().bodyFont, true, 1},
    };
    for (const Case& c : cases) {
        const Styled styled = style(QString::fromUtf8(c.text));
        const qsizetype d = c.delimiter;
        EXPECT_EQ(styled.at(d).font, c.font) << c.text;
        EXPECT_EQ(styled.at(d).underlineStyle == LineStyle::single, c.underline) << c.text;
        EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, d}, {d + 1, d}})) << c.text;
        EXPECT_EQ(styled.result.inlineElements, (std::vector<InlineElement>{{{0, 2 * d + 1}, {d, 1}, d, d}})) << c.text;
    }
}

TEST(ScreenplayStyler, Boneyards)
{
    struct Case {
        const char* text;
        std::vector<TextRange> hidden;
        std::vector<InlineElement> elements;
        // A character inside, drawn in the comment colour and the body face.
        qsizetype inside;
    };
    const Case cases[] = {
        {"/* *x* */", {{0, 2}, {7, 2}}, {{{0, 9}, {2, 5}, 2, 2}}, 4},
        {"/**/", {{0, 2}, {2, 2}}, {}, -1},
        {"/* open", {{0, 2}}, {}, 3},
        {"/* one\ntwo */", {{0, 2}, {11, 2}}, {{{0, 13}, {2, 9}, 2, 2}}, 7},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const Styled styled = style(text);
        EXPECT_EQ(styled.result.hiddenRanges, c.hidden) << c.text;
        EXPECT_EQ(styled.result.inlineElements, c.elements) << c.text;
        if (c.inside < 0)
            continue;
        EXPECT_EQ(styled.at(c.inside).foregroundColor, theme().codeCommentColor) << c.text;
        // In the first case this is the "x" between asterisks: emphasis inside a boneyard has no
        // effect on the face.
        EXPECT_EQ(styled.at(c.inside).font, theme().bodyFont) << c.text;
    }
}

TEST(ScreenplayStyler, EmphasisBesideBoneyards)
{
    // Runs at 11, 18 and 25; only the one at 18 lies in a boneyard.
    const Styled styled = style(QStringLiteral("/* one */\n_a_ /* _b_ */ _c_\n/* three */"));
    EXPECT_EQ(styled.at(11).underlineStyle, LineStyle::single);
    EXPECT_EQ(styled.at(25).underlineStyle, LineStyle::single);
    EXPECT_NE(styled.at(18).underlineStyle, LineStyle::single);
    EXPECT_EQ(styled.at(18).foregroundColor, theme().codeCommentColor);

    // The asterisk of a closing "*/" opens no emphasis.
    const QString line = QStringLiteral("Hi /* cut */ and ***loud***.");
    // Were that asterisk taken as an opening mark, it could pair with those before "loud" and
    // change the face of "and".
    const Styled closed = style(line);
    EXPECT_EQ(closed.at(line.indexOf(u"and")).font, theme().bodyFont);
    EXPECT_EQ(closed.at(line.indexOf(u"loud")).font, theme().boldItalicFont);
}

TEST(ScreenplayStyler, NotesAndLinks)
{
    const Styled note = style(QStringLiteral("A [[note]] and [[]]."));
    EXPECT_EQ(note.at(4).screenplayTint, theme().highlightColor);
    EXPECT_EQ(note.at(4).font, Font::system(Font::pointSize(theme().bodyFont)));
    // The empty note at 15 has both pairs hidden as two ranges, but no inline element, just like
    // an empty boneyard.
    EXPECT_EQ(note.result.hiddenRanges, (std::vector<TextRange>{{2, 2}, {8, 2}, {15, 2}, {17, 2}}));
    EXPECT_EQ(note.result.inlineElements, (std::vector<InlineElement>{{{2, 8}, {4, 4}, 2, 2}}));

    const Styled link = style(QStringLiteral("Go to [site](page.html) now."));
    EXPECT_EQ(link.at(7).foregroundColor, theme().linkColor);
    // A link is shown by colour alone, with no link attribute set. The second range hides
    // everything from "]" to ")", 11 to 22.
    EXPECT_FALSE(link.at(7).link);
    EXPECT_EQ(link.result.hiddenRanges, (std::vector<TextRange>{{6, 1}, {11, 12}}));
    EXPECT_TRUE(link.result.inlineElements.empty());
}

TEST(ScreenplayStyler, PageBreaksSectionsAndSynopses)
{
    const Styled styled = style(QStringLiteral("===\n# Act\n= Gist"));
    // The signs of a page break are drawn clear, and their range is reported separately in
    // pageBreaks.
    EXPECT_EQ(styled.at(0).foregroundColor, QColor(Qt::transparent));
    EXPECT_EQ(styled.result.pageBreaks, (std::vector<TextRange>{{0, 3}}));

    QColor green = SystemAppearance::color(SystemAppearance::SystemColor::green, false);
    green.setAlphaF(0.3f);
    EXPECT_EQ(styled.at(6).screenplayTint, green);
    // The section size is rounded to whole points: body text of 12 would give 13.8 and so 14.
    const QFont sectionFont = Font::system(std::round(Font::pointSize(theme().bodyFont) * 1.15), Font::Weight::bold);
    EXPECT_EQ(styled.at(6).font, sectionFont);
    // The larger of the two line heights applies, so a section line is not lower than the body
    // text's and has room for its bigger face.
    EXPECT_EQ(paragraphAt(styled, 6).minimumLineHeight,
        std::max(Font::lineHeight(theme().bodyFont), Font::lineHeight(sectionFont)));

    EXPECT_EQ(styled.at(12).screenplayTint, theme().codeBackgroundColor);
    EXPECT_EQ(styled.at(12).font, Font::system(Font::pointSize(theme().bodyFont)));
}

TEST(ScreenplayStyler, ShowAllMarkupKeepsFacesAndTintsOnly)
{
    const QString text = QStringLiteral("int. house\n\n@JOHN ^\nI *am*.\n~la\n\n===");
    const Styled styled = style(text, {.showsMarkdown = true, .dims = false, .cursor = std::nullopt});
    EXPECT_TRUE(styled.result.hiddenRanges.empty());
    EXPECT_TRUE(styled.result.inlineElements.empty());
    EXPECT_TRUE(styled.result.glyphSubstitutions.empty());
    EXPECT_TRUE(styled.result.pageBreaks.empty());
    // The indents expected in ElementGeometry are zero or more, so a sum of zero means that both
    // are zero. No element is moved while all markup is shown.
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_EQ(paragraphAt(styled, i).firstLineHeadIndent + paragraphAt(styled, i).tailIndent, 0) << i;
    EXPECT_EQ(styled.at(0).font, theme().boldFont);
    EXPECT_EQ(styled.at(12).foregroundColor, theme().codeCommentColor); // "@"
    EXPECT_EQ(styled.at(18).foregroundColor, theme().codeCommentColor); // "^"
    EXPECT_EQ(styled.at(22).foregroundColor, theme().codeCommentColor); // "*"
    // Emphasis and lyrics keep their italic face here, although their marks stay visible in the
    // comment colour.
    EXPECT_EQ(styled.at(23).font, theme().italicFont);
    EXPECT_EQ(styled.at(28).foregroundColor, theme().codeCommentColor); // "~"
    EXPECT_EQ(styled.at(29).font, theme().italicFont);
    EXPECT_EQ(styled.at(33).foregroundColor, theme().codeCommentColor); // "==="
    EXPECT_EQ(styled.at(33).screenplayTint, std::nullopt);
}

TEST(ScreenplayStyler, FocusDimsEverythingOutsideTheCaretsBlock)
{
    const QString text = QStringLiteral("INT. HOUSE\n\nJOHN\n(softly)\nHi.\n\n\nShe *goes*.");
    struct Case {
        qsizetype cursor;
        TextRange focus;
    };
    // The dialogue block runs from "JOHN" at 12 to the end of "Hi." at 29, hence {12, 17}. A caret
    // behind the last character belongs to the last block, {32, 11}.
    const Case cases[] = {
        {27, {12, 17}}, // in the dialogue: cue, parenthetical and dialogue
        {31, {12, 17}}, // on an empty line after it: the block before
        {0, {0, 10}},
        {text.size(), {32, 11}},
    };
    const qreal dim = theme().focusDimOpacity;
    for (const Case& c : cases) {
        const Styled styled = style(text, {.showsMarkdown = false, .dims = true, .cursor = c.cursor});
        EXPECT_EQ(styled.result.focusRange, c.focus) << c.cursor;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A position without a colour counts as opaque, because a default QColor has full
            // alpha.
            const qreal alpha = styled.at(i).foregroundColor.value_or(QColor()).alphaF();
            // Dimming must leave hidden marks fully clear; giving them the dim opacity would bring
            // them back into view, inside or outside the focus.
            if (styled.isHidden(i))
                EXPECT_EQ(alpha, 0) << c.cursor << " at " << i;
            else
                EXPECT_NEAR(alpha, c.focus.contains(i) ? 1.0 : dim, 0.01) << c.cursor << " at " << i;
        }
    }
    // The caret is inside the dialogue again, but without dims no focus range is reported.
    const Styled unfocused = style(text, {.showsMarkdown = false, .dims = false, .cursor = 27});
    EXPECT_FALSE(unfocused.result.focusRange);
}

TEST(ScreenplayStyler, ReplacesEveryEarlierAttribute)
{
    const QString text = QStringLiteral("Some action.");
    Styled styled{AttributedText(text), {}};
    // Neither attribute is one the styler sets on plain action, so they disappear only if old
    // attributes are replaced and not merged with the new ones.
    TextAttributes stale;
    stale.link = QStringLiteral("https://example.org");
    stale.backgroundColor = QColor(Qt::red);
    styled.storage.setAttributes(stale, {0, text.size()});
    const ScreenplayStyler::Options options{theme(), false, false, std::nullopt};
    ScreenplayStyler::apply(styled.storage, Screenplay::parse(text), std::nullopt, options);
    EXPECT_FALSE(styled.at(3).link);
    EXPECT_FALSE(styled.at(3).backgroundColor);
    EXPECT_EQ(styled.at(3).font, theme().bodyFont);
}

TEST(ScreenplayStyler, AStaleScreenplayLongerThanTheTextIsSkipped)
{
    // The parse covers 20 characters, the storage 10. The cue line lies within the shorter text
    // and is styled, with " ^" hidden at {5, 2}. The dialogue starts at 8 but runs past the end,
    // so it is left out and index 9 keeps an indent of 0.
    const Screenplay longer = Screenplay::parse(QStringLiteral("\nJOHN ^\nHello there."));
    AttributedText storage(QStringLiteral("\nJOHN ^\nHe"));
    const ScreenplayStyler::Options options{theme(), false, false, std::nullopt};
    const StylingResult result = ScreenplayStyler::apply(storage, longer, std::nullopt, options);
    EXPECT_EQ(result.hiddenRanges, (std::vector<TextRange>{{5, 2}}));
    EXPECT_EQ(storage.attributesAt(9).paragraphStyle->firstLineHeadIndent, 0);
}

} // namespace
} // namespace bw
