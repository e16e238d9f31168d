/*
 * Styles a parsed screenplay by laying attributes over its storage and gathering what attributes
 * cannot express in a StylingResult. A Pass resets the scope to the base look, then takes the
 * elements in text order, giving each its geometry and faces, its marks and its inline markup.
 * Boneyards follow, and focus dimming comes last. Later steps write over earlier ones, so their
 * order decides what is seen. The characters themselves stay untouched: markup is shrunk and made
 * transparent, and capitals are recorded as glyph substitutions.
 */
#include "styling/passes/ScreenplayStyler.h"

#include "document/screenplay/Screenplay.h"
#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "text/AttributedText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <span>

namespace bw::ScreenplayStyler {

namespace {

using Kind = Screenplay::Element::Kind;

// Indents of the dialogue family in character units of the 63-character page line.
struct Indents {
    qreal firstLineHead;
    qreal head;
    qreal tail;
};
constexpr Indents characterIndents{19.58, 19.58, 0};
// The first line starts one unit left of the others (13.75 against 14.75), so wrapped text hangs
// one character in, clear of the opening bracket.
constexpr Indents parentheticalIndents{13.75, 14.75, 38.95};
constexpr Indents dialogueIndents{9.86, 9.86, 44.06};
constexpr qreal transitionTail = 60;
constexpr int charactersPerLine = 63;

// One styling run. It holds references to the storage, screenplay, options and theme, so it must
// not outlive them; apply builds it and runs it within a single expression.
class Pass {
public:
    Pass(AttributedText& storage, const Screenplay& screenplay, const Options& options)
        : m_storage(storage)
        , m_text(storage.string())
        , m_screenplay(screenplay)
        , m_options(options)
        , m_theme(options.theme)
    {
        // The unit is the advance of "0" unless 63 of them would overflow the column. With an
        // advance of 8.4, a column of 504 gives 504 / 63 = 8, while one of 630 gives 10 and the
        // unit stays 8.4. Dialogue at 8 then starts at 9.86 * 8 = 78.88.
        const qreal width = options.columnWidth.value_or(m_theme.contentWidth());
        m_unit = std::min(
            QFontMetricsF(m_theme.bodyFont).horizontalAdvance(QStringLiteral("0")), width / charactersPerLine);
        m_lineHeight = Font::lineHeight(m_theme.bodyFont);
        const qreal bodySize = Font::pointSize(m_theme.bodyFont);
        // Rounded to a whole size: a 12 point body gives 13.8, so 14.
        m_sectionFont = Font::system(std::round(bodySize * 1.15), Font::Weight::bold);
        m_sansFont = Font::system(bodySize);
        // Hidden marks stay in the text; this size leaves them next to no width.
        m_hiddenFont = Font::sized(m_theme.bodyFont, 0.01);
    }

    // Moves the result out at the end, so a Pass can be run once.
    StylingResult run(std::optional<qsizetype> cursor, TextRange scope)
    {
        TextAttributes base;
        base.font = m_theme.bodyFont;
        base.foregroundColor = m_theme.textColor;
        base.paragraphStyle = lineStyle(m_lineHeight);
        // Must come first: setAttributes replaces what the range had, while the steps below add
        // single fields on top.
        m_storage.setAttributes(base, scope);
        const auto& elements = m_screenplay.elements;
        // The search needs elements sorted by location. It finds the first one starting at or
        // after the scope, so an element that begins before the scope is not restyled even if it
        // reaches into it.
        const auto begin = std::lower_bound(elements.begin(), elements.end(), scope.location,
            [](const Screenplay::Element& e, qsizetype p) { return e.range.location < p; });
        // Works out what a full walk would know on arriving here, so a limited pass spaces a scene
        // heading just as a whole one does. True while nothing but empty elements and the title
        // page has come before.
        bool firstElement = std::all_of(elements.begin(), begin, [](const Screenplay::Element& e) {
            return e.range.isEmpty() || e.kind == Kind::titleKey || e.kind == Kind::titleValue;
        });
        for (auto element = begin; element != elements.end() && element->range.location < scope.max(); ++element) {
            if (element->range.isEmpty() || element->range.max() > length())
                continue;
            styleElement(*element, firstElement);
            // After styleElement, whose fonts cover the whole line: set later, they would bring
            // hidden marks back to full size.
            markMarks(*element);
            firstElement = firstElement && (element->kind == Kind::titleKey || element->kind == Kind::titleValue);
            if (element->kind != Kind::pageBreak && element->kind != Kind::boneyard)
                styleInlines(element->range);
        }
        // After the inline styles, so that the comment colour wins inside a boneyard.
        styleBoneyards(scope);
        // Last, because dimming scales the colours the steps above have set. The check for
        // elements matters: focusRange reads elements[0].
        if (m_options.dimsUnfocusedBlocks && cursor && !elements.empty())
            dimUnfocusedBlocks(*cursor, scope);
        return std::move(m_result);
    }

private:
    qsizetype length() const { return m_text.size(); }

    ParagraphStyle lineStyle(qreal lineHeight) const
    {
        ParagraphStyle style;
        style.alignment = TextAlignment::left;
        style.minimumLineHeight = lineHeight;
        style.maximumLineHeight = lineHeight;
        return style;
    }

    ParagraphStyle indentedStyle(Indents indents) const
    {
        ParagraphStyle style = lineStyle(m_lineHeight);
        style.firstLineHeadIndent = indents.firstLineHead * m_unit;
        style.headIndent = indents.head * m_unit;
        style.tailIndent = indents.tail * m_unit;
        return style;
    }

    // Fills in a single field of otherwise empty attributes, so the range keeps its other
    // attributes.
    template <typename Value> void set(std::optional<Value> TextAttributes::*field, const Value& value, TextRange range)
    {
        TextAttributes attributes;
        attributes.*field = value;
        m_storage.addAttributes(attributes, range);
    }

    // Does nothing when marks are shown; the lines then keep the base paragraph style from run.
    void setParagraphStyle(const ParagraphStyle& style, TextRange range)
    {
        if (!m_options.showsMarkdown)
            set(&TextAttributes::paragraphStyle, style, range);
    }

    void setFont(const QFont& font, TextRange range) { set(&TextAttributes::font, font, range); }
    void setForeground(const QColor& color, TextRange range) { set(&TextAttributes::foregroundColor, color, range); }
    void setTint(const QColor& color, TextRange range) { set(&TextAttributes::screenplayTint, color, range); }

    // Needs to follow other font or colour changes to the same range, since the last one set wins.
    // The range is also reported in the result.
    void hide(TextRange range)
    {
        setFont(m_hiddenFont, range);
        setForeground(QColor(Qt::transparent), range);
        m_result.hiddenRanges.push_back(range);
    }

    void mark(TextRange range)
    {
        if (m_options.showsMarkdown)
            setForeground(m_theme.codeCommentColor, range);
        else
            hide(range);
    }

    // Takes the end of a range, which is exclusive, so a position equal to the length is still
    // within the text.
    bool reaches(qsizetype position) const { return position <= length(); }

    void styleElement(const Screenplay::Element& element, bool firstElement)
    {
        const TextRange line = element.range;
        // Takes in the line break, so that the paragraph style covers the whole paragraph. A line
        // {10, 5} gives {10, 6} in a text of 16 characters, but {10, 5} in one of 15, where no
        // break follows.
        const TextRange paragraph{line.location, std::min(line.length + 1, length() - line.location)};
        switch (element.kind) {
        case Kind::section: {
            // Only the line height: a section keeps the default alignment.
            ParagraphStyle style = lineStyle(std::max(m_lineHeight, Font::lineHeight(m_sectionFont)));
            style.alignment = TextAlignment::natural;
            setParagraphStyle(style, paragraph);
            QColor tint = SystemAppearance::color(SystemAppearance::SystemColor::green, m_theme.prefersDarkAppearance);
            tint.setAlphaF(m_theme.prefersDarkAppearance ? 0.45f : 0.3f);
            setTint(tint, line);
            if (!m_options.showsMarkdown)
                setFont(m_sectionFont, line);
            break;
        }
        case Kind::titleKey:
            // The marks of a title key are coloured and stay visible in both modes; markMarks
            // passes them over so that they are not hidden.
            for (const TextRange key : element.marks)
                if (!key.isEmpty() && key.max() <= length())
                    setForeground(m_theme.codeCommentColor, key);
            break;
        case Kind::sceneHeading: {
            ParagraphStyle style = lineStyle(m_lineHeight);
            // One line's height sets a scene off from what precedes it; the first one after the
            // title page needs no gap.
            style.paragraphSpacingBefore = firstElement ? 0 : m_lineHeight;
            setParagraphStyle(style, paragraph);
            setFont(m_theme.boldFont, line);
            capitalise(line);
            // Follows the bold face of the whole line, which would otherwise overwrite the
            // number's own font.
            if (element.sceneNumber && element.sceneNumber->max() <= length()) {
                setFont(m_theme.bodyFont, *element.sceneNumber);
                setForeground(m_theme.codeCommentColor, *element.sceneNumber);
            }
            break;
        }
        case Kind::character:
            setParagraphStyle(indentedStyle(characterIndents), paragraph);
            break;
        case Kind::parenthetical:
            setParagraphStyle(indentedStyle(parentheticalIndents), paragraph);
            break;
        case Kind::dialogue:
            setParagraphStyle(indentedStyle(dialogueIndents), paragraph);
            break;
        case Kind::lyric:
            setParagraphStyle(indentedStyle(dialogueIndents), paragraph);
            setFont(m_theme.italicFont, line);
            break;
        case Kind::transition: {
            ParagraphStyle style = lineStyle(m_lineHeight);
            style.tailIndent = transitionTail * m_unit;
            style.alignment = TextAlignment::right;
            setParagraphStyle(style, paragraph);
            capitalise(line);
            break;
        }
        case Kind::centered: {
            ParagraphStyle style = lineStyle(m_lineHeight);
            style.alignment = TextAlignment::center;
            setParagraphStyle(style, paragraph);
            break;
        }
        case Kind::synopsis:
            setTint(m_theme.codeBackgroundColor, line);
            if (!m_options.showsMarkdown)
                setFont(m_sansFont, line);
            break;
        case Kind::pageBreak:
            if (m_options.showsMarkdown) {
                setForeground(m_theme.codeCommentColor, line);
            } else {
                // Transparent but not shrunk, so this step leaves the line its height; the range
                // is reported for the page break to be found there.
                setForeground(QColor(Qt::transparent), line);
                m_result.pageBreaks.push_back(line);
            }
            break;
        case Kind::boneyard:
            // The delimiters are left to styleBoneyards, which works from the screenplay's own
            // list of boneyards.
            setForeground(m_theme.codeCommentColor, line);
            break;
        // These keep the base style; a title value or action still gets its marks and inline
        // styles from run.
        case Kind::titleValue:
        case Kind::action:
        case Kind::blank:
            break;
        }
    }

    void markMarks(const Screenplay::Element& element)
    {
        if (element.kind == Kind::titleKey)
            return;
        for (const TextRange range : element.marks)
            if (!range.isEmpty() && range.max() <= length())
                mark(range);
    }

    // The glyph renderer draws the capitals; the text keeps what was typed.
    void capitalise(TextRange range)
    {
        if (m_options.showsMarkdown)
            return;
        // Indexes the text directly, so the range must lie within it; run has skipped elements
        // that reach past the end. Only a to z are mapped, by taking off 32 ('a', 97, becomes 'A',
        // 65); a letter such as é stays as typed.
        for (qsizetype i = range.location; i < range.max(); ++i) {
            const char16_t c = m_text[i].unicode();
            if (c >= u'a' && c <= u'z')
                m_result.glyphSubstitutions.insert_or_assign(i, char16_t(c - 32));
        }
    }

    void appendInlineElement(TextRange full, TextRange content, qsizetype delimiter)
    {
        // Recorded only when the marks are hidden. The one delimiter length stands for both the
        // opening and the closing side.
        if (!m_options.showsMarkdown)
            m_result.inlineElements.push_back({full, content, delimiter, delimiter});
    }

    // Most lines hold no inline markup: a plain search for its characters spares the patterns.
    void styleInlines(TextRange range)
    {
        const QStringView line = QStringView(m_text).mid(range.location, range.length);
        if (line.contains(u'*') || line.contains(u'_'))
            for (const Screenplay::Emphasis& run : Screenplay::emphases(m_text, range, boneyardsMeeting(range)))
                styleEmphasis(run);
        if (line.contains(u"[["))
            for (const TextRange note : Screenplay::notes(m_text, range))
                styleNote(note);
        if (line.contains(u"]("))
            for (const Screenplay::Link& link : Screenplay::links(m_text, range))
                styleLink(link);
    }

    // Boneyards are sorted and apart, so a long line of runs and boneyards costs a search per run.
    std::span<const TextRange> boneyardsMeeting(TextRange range) const
    {
        const std::vector<TextRange>& boneyards = m_screenplay.boneyards;
        // Finds the first boneyard that ends after the range starts, then walks on while they meet
        // it. For boneyards {5, 10} and {30, 5} and the range {15, 20}, the first ends at 15 and
        // is passed over, and the second is returned. The span points into the screenplay's
        // vector.
        const auto first = std::upper_bound(boneyards.begin(), boneyards.end(), range.location,
            [](qsizetype location, TextRange boneyard) { return location < boneyard.max(); });
        auto last = first;
        while (last != boneyards.end() && last->intersects(range))
            ++last;
        return {first, last};
    }

    bool overlapsBoneyard(TextRange range) const { return !boneyardsMeeting(range).empty(); }

    void styleEmphasis(const Screenplay::Emphasis& run)
    {
        // A run that touches a boneyard is left alone entirely, marks included.
        if (overlapsBoneyard(run.range))
            return;
        // Takes the marks off both sides: **bold** at 10 is the range {10, 8} with marks of 2, so
        // the content is {12, 4}. Marks with nothing between them are not styled.
        const TextRange content{run.range.location + run.markLength, run.range.length - 2 * run.markLength};
        if (content.length <= 0)
            return;
        // The face is chosen from both flags at once, since setting a font replaces the one
        // before. A run that is just underlined keeps the font of its line.
        if (run.bold || run.italic)
            setFont(run.bold && run.italic ? m_theme.boldItalicFont
                    : run.bold             ? m_theme.boldFont
                                           : m_theme.italicFont,
                content);
        if (run.underline)
            set(&TextAttributes::underlineStyle, LineStyle::single, content);
        if (run.markLength >= 1) {
            if (reaches(content.location))
                mark({run.range.location, run.markLength});
            if (reaches(content.max() + run.markLength))
                mark({content.max(), run.markLength});
        }
        appendInlineElement(run.range, content, run.markLength);
    }

    void styleNote(TextRange note)
    {
        // Two brackets on each side make 4 the least length. [[a]] at 5 is {5, 5}, with {7, 1}
        // inside.
        if (note.length < 4)
            return;
        const TextRange inside{note.location + 2, note.length - 4};
        if (!inside.isEmpty())
            setTint(m_theme.highlightColor, inside);
        // Covers the brackets too, so it has to come before they are marked, or they would regain
        // their size.
        if (!m_options.showsMarkdown)
            setFont(m_sansFont, note);
        if (reaches(note.location + 2))
            mark({note.location, 2});
        if (reaches(note.max()))
            mark({note.max() - 2, 2});
        // An empty [[]] has its brackets marked but is not recorded as an inline element.
        if (note.length != 4)
            appendInlineElement(note, inside, 2);
    }

    // Screenplay links are shown, not followed: no link attribute.
    void styleLink(const Screenplay::Link& link)
    {
        setForeground(m_theme.linkColor, link.text);
        if (reaches(link.full.location + 1))
            mark({link.full.location, 1});
        // Runs from the end of the text to the end of the link, so the bracket, parentheses and
        // address are marked as one. For [a](b) at 0 the tail is {2, 4}.
        const TextRange tail{link.text.max(), link.full.max() - link.text.max()};
        if (!tail.isEmpty() && tail.max() <= length())
            mark(tail);
    }

    // A limited pass never reaches a boneyard: the whole text is styled when one is involved.
    void styleBoneyards(TextRange scope)
    {
        for (const TextRange boneyard : m_screenplay.boneyards) {
            const TextRange range = boneyard.clampedTo(length());
            if (range.isEmpty() || !scope.contains(range))
                continue;
            setForeground(m_theme.codeCommentColor, range);
            if (range.length >= 2 && reaches(range.location + 2))
                mark({range.location, 2});
            const bool closed = range.length >= 4 && m_text.mid(range.max() - 2, 2) == QLatin1String("*/");
            if (!closed)
                continue;
            mark({range.max() - 2, 2});
            if (range.length >= 5)
                appendInlineElement(range, {range.location + 2, range.length - 4}, 2);
        }
    }

    // The caret's block: the elements around the caret's line up to the nearest blank ones.
    TextRange focusRange(qsizetype cursor) const
    {
        const std::vector<Screenplay::Element>& elements = m_screenplay.elements;
        const auto isBlank = [&](size_t i) { return elements[i].kind == Kind::blank; };
        // The element holding the caret is the one before the first that starts after it. From a
        // blank one the search steps back, so a caret on the blank line under a speech focuses
        // that speech. With action, blank, character, dialogue, blank and the caret on the last, k
        // goes from 4 to 3, and the focus spans elements 2 to 3.
        const auto after = std::upper_bound(elements.begin(), elements.end(), cursor,
            [](qsizetype c, const Screenplay::Element& e) { return c < e.range.location; });
        size_t focus = 0;
        if (after != elements.begin()) {
            size_t k = size_t(after - elements.begin()) - 1;
            while (k > 0 && isBlank(k))
                --k;
            if (!isBlank(k)) {
                focus = k;
                while (focus > 0 && !isBlank(focus - 1))
                    --focus;
            }
            // If there are just blanks back to the start, the range begins at element 0 and takes
            // in a block that directly follows it.
            size_t end = isBlank(k) ? 0 : k;
            while (end + 1 < elements.size() && !isBlank(end + 1))
                ++end;
            return elements[focus].range.unionWith(elements[end].range);
        }
        // The caret lies before the first element, so the block that opens the text is used.
        size_t end = 0;
        while (end + 1 < elements.size() && !isBlank(end + 1))
            ++end;
        return elements[0].range.unionWith(elements[end].range);
    }

    void dimUnfocusedBlocks(qsizetype cursor, TextRange scope)
    {
        const TextRange focus = focusRange(cursor);
        m_result.focusRange = focus;
        // The result keeps the whole focus range, but only the parts inside the scope are dimmed.
        // A focus of {40, 20} in 100 characters dims 0 to 40 and 60 to 100.
        dim(TextRange{0, std::min(focus.location, length())}.intersection(scope));
        if (focus.max() < length())
            dim(TextRange{focus.max(), length() - focus.max()}.intersection(scope));
    }

    void dim(TextRange range)
    {
        if (range.isEmpty())
            return;
        // Collected first and applied afterwards, because setForeground changes the very attribute
        // being enumerated.
        std::vector<std::pair<TextRange, QColor>> runs;
        m_storage.enumerateAttribute(
            TextAttribute::foregroundColor, range, [&](const TextAttributes& attributes, TextRange run) {
                runs.emplace_back(run, attributes.foregroundColor.value_or(m_theme.textColor));
            });
        for (auto& [run, color] : runs) {
            // Scales the alpha instead of setting it, so hidden marks at alpha 0 stay invisible
            // and tinted text keeps its relative strength.
            color.setAlphaF(float(color.alphaF() * m_theme.focusDimOpacity));
            setForeground(color, run);
        }
    }

    AttributedText& m_storage;
    // Refers to the storage's own string. The pass changes attributes alone, so positions in it
    // hold throughout.
    const QString& m_text;
    const Screenplay& m_screenplay;
    const Options& m_options;
    const MarkdownTheme& m_theme;
    StylingResult m_result;
    // Width of one character unit, by which the indents are multiplied.
    qreal m_unit = 0;
    qreal m_lineHeight = 0;
    QFont m_sectionFont;
    QFont m_sansFont;
    QFont m_hiddenFont;
};

} // namespace

StylingResult apply(AttributedText& storage, const Screenplay& screenplay, std::optional<qsizetype> cursor,
    const Options& options, std::optional<TextRange> limit)
{
    // The limit is cut to the text, so one that reaches past the end does no harm. Without a
    // cursor nothing is dimmed.
    const TextRange whole{0, storage.length()};
    return Pass(storage, screenplay, options).run(cursor, limit ? whole.intersection(*limit) : whole);
}

} // namespace bw::ScreenplayStyler
