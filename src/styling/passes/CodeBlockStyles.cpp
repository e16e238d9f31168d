/*
 * Gives a block of code its font, colours and line height, then decides what happens to its fence
 * lines and where the panel behind it lies. The code style goes over the whole range first, and
 * token colours, hidden fences and panel spacing then write over parts of it. Attributes go into
 * the run's storage; hidden, code and panel ranges go into its result. The comment, footnote and
 * escape passes read those code ranges, so this pass has to come before them.
 */
#include "styling/passes/CodeBlockStyles.h"

#include "document/markdown/BlockRange.h"
#include "platform/Font.h"
#include "styling/CodeHighlighter.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingRun.h"
#include "styling/passes/InlineStyles.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>

namespace bw::CodeBlockStyles {

namespace {

// Minimum and maximum are equal, so each line has the height of the code font even where a glyph
// comes from a taller fallback font.
ParagraphStyle codeLineStyle(const MarkdownTheme& theme)
{
    ParagraphStyle style;
    style.minimumLineHeight = style.maximumLineHeight = Font::lineHeight(theme.codeFont);
    return style;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedSpacesAndTabs(QStringView line)
{
    while (!line.isEmpty() && isSpaceOrTab(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isSpaceOrTab(line.back()))
        line.chop(1);
    return line;
}

bool isFence(QStringView line)
{
    const QStringView trimmed = trimmedSpacesAndTabs(line);
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

// "```ruby" gives "ruby", "~~~ js" gives "js".
QString languageName(QStringView firstLine)
{
    QStringView name = trimmedSpacesAndTabs(firstLine);
    while (!name.isEmpty() && (name.front() == u'`' || name.front() == u'~'))
        name = name.sliced(1);
    // A second trim, since "~~~ js" without its tildes is still " js".
    return trimmedSpacesAndTabs(name).toString();
}

void setColor(StylingRun& run, TextRange range, const QColor& color)
{
    TextAttributes attributes;
    attributes.foregroundColor = color;
    run.storage.addAttributes(attributes, range);
}

// The hidden range alone only shrinks the glyphs, later, in FinishingPasses. The line style has to
// be replaced here too, or the fixed height from codeLineStyle would leave an empty line of full
// height.
void hide(StylingRun& run, TextRange range)
{
    run.result.hiddenRanges.push_back(range);
    TextAttributes collapsed;
    collapsed.paragraphStyle = LineHelpers::collapsedLineStyle();
    run.storage.addAttributes(collapsed, range);
}

// Room above the panel's first line and below its last, so the panel's padding overlaps no text.
void applyContainerRoom(StylingRun& run, TextRange visible, const ParagraphStyle& base)
{
    const QString& text = run.text();
    if (visible.isEmpty() || visible.max() > text.size())
        return;
    const qreal pad = run.theme().codeBlockPaddingV;
    const TextRange firstLine = LineRule::lineRange(text, {visible.location, 0});
    // The end of visible is exclusive and may already be the start of the next line, so the last
    // line is looked up from the character before it.
    const TextRange lastLine = LineRule::lineRange(text, {visible.max() - 1, 0});

    TextAttributes first;
    first.paragraphStyle = base;
    first.paragraphStyle->paragraphSpacingBefore = pad;
    run.storage.addAttributes(first, firstLine.intersection(visible));

    TextAttributes last;
    last.paragraphStyle = base;
    last.paragraphStyle->paragraphSpacing = pad;
    // With a single line this second write replaces the style set just above, so the space before
    // has to be given again.
    if (firstLine == lastLine)
        last.paragraphStyle->paragraphSpacingBefore = pad;
    run.storage.addAttributes(last, lastLine.intersection(visible));
}

void colorTokens(StylingRun& run, TextRange content, const QString& name)
{
    const QString& text = run.text();
    std::optional<CodeHighlighter::Language> language;
    if (!name.isEmpty()) {
        // A language is guessed only when the fence names none. A name that gives no language
        // leaves the block in the plain code colour.
        language = CodeHighlighter::language(name);
    } else if (const auto guess = CodeHighlighter::guessName(text.mid(content.location, content.length))) {
        language = CodeHighlighter::language(*guess);
    }
    if (!language)
        return;

    const MarkdownTheme& theme = run.theme();
    for (const auto& [range, token] : CodeHighlighter::tokens(text, content, *language)) {
        switch (token) {
        case CodeHighlighter::Token::keyword:
            setColor(run, range, theme.codeKeywordColor);
            break;
        case CodeHighlighter::Token::string:
            setColor(run, range, theme.codeStringColor);
            break;
        case CodeHighlighter::Token::number:
            setColor(run, range, theme.codeNumberColor);
            break;
        case CodeHighlighter::Token::comment:
            setColor(run, range, theme.codeCommentColor);
            InlineStyles::addEmphasis(run.storage, theme, range, false, true);
            break;
        }
    }
}

} // namespace

bool isLoneComment(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u"<!--"))
        return false;
    // The search starts after the opening, so "<!-->" does not close itself. The first "-->" must
    // also be the end: "<!--a--> b -->" finds it at 5, and 5 + 3 is not 14, so text after a
    // comment makes this false.
    const qsizetype close = trimmed.indexOf(u"-->", 4);
    return close >= 0 && close + 3 == trimmed.size();
}

void apply(StylingRun& run, const BlockRange& block)
{
    const QString& text = run.text();
    const TextRange range = block.utf16Range;
    // Leaving before the range is recorded as code keeps the comment within reach of
    // CommentStyles, which passes over code ranges.
    if (block.kind == BlockKind::htmlBlock && isLoneComment(text.mid(range.location, range.length)))
        return;

    const MarkdownTheme& theme = run.theme();
    const std::optional<qsizetype> cursor = run.styler.typingCursor;
    const ParagraphStyle lineStyle = codeLineStyle(theme);
    TextAttributes code;
    code.font = theme.codeFont;
    code.foregroundColor = theme.codeColor;
    code.paragraphStyle = lineStyle;
    run.storage.addAttributes(code, range);
    run.result.codeRanges.push_back(range);

    const QList<QStringView> lines = QStringView(text).sliced(range.location, range.length).split(u'\n');
    const qsizetype blockEnd = range.max();
    const qsizetype firstLength = lines.first().size();
    const qsizetype lastLength = lines.last().size();
    const bool lastIsFence = isFence(lines.last());

    // The fences show while the caret is on either of them, not while it is inside the code.
    const bool revealed = !range.isEmpty()
        && (LineHelpers::cursorIsOnLines({LineRule::lineBounds(text, {range.location, 0}).start, 0}, text, cursor)
            || (lastIsFence && LineHelpers::cursorIsOnLines({blockEnd - 1, 0}, text, cursor)));

    // Without an opening fence, as in indented code, the panel begins at the start of the line,
    // even if the block's range begins further in, and trailing line feeds are left out.
    if (!isFence(lines.first())) {
        const qsizetype start = LineRule::lineBounds(text, {range.location, 0}).start;
        qsizetype end = blockEnd;
        while (end > start && text[end - 1] == u'\n')
            --end;
        if (end > start) {
            run.result.codeBlockBackgrounds.push_back({start, end - start});
            applyContainerRoom(run, {start, end - start}, lineStyle);
        }
        return;
    }
    if (lines.size() < 2)
        return;

    // Take "```js", "x=1" and "```" on three lines, 13 characters from 0: the content runs from 6
    // to 10, the panel from 6 to 9 once the line feed is dropped, and the hidden stretches are 0
    // to 6 and 9 to 13.
    const qsizetype contentStart = std::min(blockEnd, range.location + firstLength + 1);
    qsizetype contentEnd = lastIsFence ? std::max(contentStart, blockEnd - lastLength) : blockEnd;
    const qsizetype contentLength = contentEnd - contentStart;

    if (contentLength >= 1) {
        colorTokens(run, {contentStart, contentLength}, languageName(lines.first()));
        // The panel stops at the last line's content; a lone empty line keeps its line break.
        if (text[contentEnd - 1] == u'\n' && contentEnd - 1 != contentStart)
            --contentEnd;
    }

    std::optional<TextRange> panel;
    if (contentStart < contentEnd && contentEnd <= text.size()) {
        panel = TextRange{contentStart, contentEnd - contentStart};
        run.result.codeBlockBackgrounds.push_back(*panel);
    }

    const TextRange closing{blockEnd - lastLength, lastLength};
    if (revealed) {
        if (firstLength >= 1)
            setColor(run, {range.location, firstLength}, theme.syntaxColor);
        if (lastIsFence && closing.max() <= text.size())
            setColor(run, closing, theme.syntaxColor);
    } else {
        if (firstLength >= 1)
            hide(run, {range.location, std::min(range.length, firstLength + 1)});
        if (lastIsFence) {
            // Keeps the line break before the closing fence when the content is one empty line.
            const qsizetype start
                = contentLength >= 2 ? std::max(range.location, closing.location - 1) : closing.location;
            if (blockEnd <= text.size())
                hide(run, {start, blockEnd - start});
        }
    }

    if (panel)
        applyContainerRoom(run, *panel, lineStyle);
}

} // namespace bw::CodeBlockStyles
