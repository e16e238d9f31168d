#include "export/CodeTrackedText.h"

#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownNode.h"
#include "document/markdown/MarkdownParser.h"
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw {

namespace {

// Whether each 0-based line continues the paragraph of the line before it, as the parser reads
// the text (a setext underline or a line that opens another block does not). A walk with its own
// stack: quotes and lists may nest thousands deep.
void markParagraphContinuations(const MarkdownNode& root, std::vector<bool>& continues)
{
    std::vector<const MarkdownNode*> pending{&root};
    while (!pending.empty()) {
        const MarkdownNode& node = *pending.back();
        pending.pop_back();
        if (node.kind() != MarkdownNodeKind::paragraph) {
            for (const MarkdownNode& child : node.children())
                if (child.isBlock())
                    pending.push_back(&child);
            continue;
        }
        const std::optional<SourceRange> range = node.sourceRange();
        if (!range)
            continue;
        int last = range->end.line;
        if (range->end.column <= 1 && last > range->start.line)
            --last;
        for (int line = range->start.line + 1; line <= last && line <= int(continues.size()); ++line)
            continues[line - 1] = true;
    }
}

bool holdsCodeMarks(QStringView part)
{
    return part.contains(u'`') || part.contains(u'~');
}

// Code needs a backtick, a tilde or an indentation of four columns.
bool cannotHoldCode(const QString& text)
{
    return !holdsCodeMarks(text) && !text.contains(u'\t') && !text.contains(QStringLiteral("    "));
}

// Marks that decide code or lines wherever an edit puts or takes them: code and fences, table
// cells, escapes and every line end the parser and the line rule do not agree on.
bool holdsDecisiveMarks(QStringView part)
{
    return std::any_of(part.begin(), part.end(), [](QChar c) {
        switch (c.unicode()) {
        case u'`':
        case u'~':
        case u'|':
        case u'\\':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    });
}

struct Edit {
    TextRange removed;
    QStringView inserted;
};

// The replacement without what it leaves as it was at either end.
Edit narrowed(const QString& text, const TextReplacement& r)
{
    QStringView removed = QStringView(text).mid(r.range.location, r.range.length);
    QStringView inserted = r.replacement;
    qsizetype front = 0;
    while (front < removed.size() && front < inserted.size() && removed[front] == inserted[front])
        ++front;
    qsizetype back = 0;
    while (back < removed.size() - front && back < inserted.size() - front
        && removed[removed.size() - 1 - back] == inserted[inserted.size() - 1 - back])
        ++back;
    return {{r.range.location + front, r.range.length - front - back},
        inserted.mid(front, inserted.size() - front - back)};
}

qsizetype lineStart(const QString& text, qsizetype at)
{
    return at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The line's text after its quote and list markers.
QStringView afterMarkers(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && QStringView(u" \t>-*+0123456789.)").contains(line[i]))
        ++i;
    return line.mid(i);
}

// A "<" that may open a tag, an autolink or an HTML block; "<<" or "< b" cannot.
bool opensMarkup(QStringView text, qsizetype at)
{
    if (at + 1 >= text.size())
        return true;
    const QChar next = text[at + 1];
    return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
}

qsizetype lastMarkupOpener(QStringView text)
{
    for (qsizetype at = text.lastIndexOf(u'<'); at >= 0; at = at > 0 ? text.lastIndexOf(u'<', at - 1) : -1)
        if (opensMarkup(text, at))
            return at;
    return -1;
}

qsizetype markupOpeners(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1))
        count += opensMarkup(text, at);
    return count;
}

bool isSpaceOrTabChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

// After "[label]:" on one line, a plain destination and then words that cannot open a title: the
// parser gives up the definition there, whatever follows.
bool definitionFailsOnFirstLine(QStringView afterColon)
{
    const QStringView line = afterColon.left(afterColon.indexOf(u'\n') < 0 ? afterColon.size() : afterColon.indexOf(u'\n'));
    qsizetype i = 0;
    while (i < line.size() && isSpaceOrTabChar(line[i]))
        ++i;
    const qsizetype destination = i;
    while (i < line.size() && !isSpaceOrTabChar(line[i])) {
        if (QStringView(u"<()\\").contains(line[i]))
            return false;
        ++i;
    }
    if (i == destination || i == line.size())
        return false;
    while (i < line.size() && isSpaceOrTabChar(line[i]))
        ++i;
    return i < line.size() && !QStringView(u"\"'(").contains(line[i]);
}

// A line starting with "[" may start a link reference definition, whose label ends at the first
// "]": one that is not yet closed, or closed by "]:", may take in the edit.
bool mayStartDefinition(QStringView content)
{
    if (!content.startsWith(u'['))
        return false;
    const qsizetype close = content.indexOf(u']');
    if (close < 0 || content.left(close).contains(u'\\'))
        return true;
    return content.mid(close + 1).startsWith(u':') && !definitionFailsOnFirstLine(content.mid(close + 2));
}

// Paragraph text before an edit within a line, far enough back to see every construct the edit
// could complete or break: an HTML tag, a link destination or a link reference definition.
bool keepsBlocksWithinLine(const QString& text, qsizetype at)
{
    constexpr qsizetype reach = 4096;
    const QStringView line = QStringView(text).mid(lineStart(text, at), at - lineStart(text, at));
    if (line.isEmpty() || line.back() == u'\\' || !std::any_of(line.begin(), line.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    const qsizetype blank = text.lastIndexOf(QStringLiteral("\n\n"), at - 1);
    const qsizetype from = blank < 0 ? 0 : blank + 2;
    if (at - from > reach)
        return false;
    qsizetype openAngle = -1;
    qsizetype closeAngle = -1;
    for (qsizetype start = from; start < at;) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 || end > at ? at : end;
        const QStringView part = QStringView(text).mid(start, end - start);
        const QStringView content = afterMarkers(part);
        const qsizetype contentStart = start + (part.size() - content.size());
        if (mayStartDefinition(QStringView(text).mid(contentStart, at - contentStart))
            || (content.startsWith(u'<') && opensMarkup(content, 0)))
            return false;
        if (const qsizetype lt = lastMarkupOpener(content); lt >= 0)
            openAngle = contentStart + lt;
        if (const qsizetype gt = content.lastIndexOf(u'>'); gt >= 0)
            closeAngle = contentStart + gt;
        start = end + 1;
    }
    const QStringView before = QStringView(text).mid(from, at - from);
    return openAngle <= closeAngle && before.lastIndexOf(u"](") <= before.lastIndexOf(u')');
}

// Whole lines taken out between blank ones, after a line that is not code and before one that
// is not indented: the blocks around them stay as they were.
bool removesLinesBetweenBlocks(const QString& text, const SortedRanges& code, TextRange removed)
{
    const qsizetype end = removed.max();
    if (lineStart(text, removed.location) != removed.location || text[end - 1] != u'\n')
        return false;
    qsizetype nextEnd = text.indexOf(u'\n', end);
    if (!isBlank(QStringView(text).mid(end, (nextEnd < 0 ? text.size() : nextEnd) - end)))
        return false;
    for (qsizetype start = nextEnd + 1; nextEnd >= 0; start = nextEnd + 1) {
        nextEnd = text.indexOf(u'\n', start);
        const QStringView line = QStringView(text).mid(start, (nextEnd < 0 ? text.size() : nextEnd) - start);
        if (isBlank(line))
            continue;
        if (line[0] == u' ' || line[0] == u'\t')
            return false;
        break;
    }
    // After a blank line the block before is closed whatever it is; right after a code line the
    // removed lines may have kept two indented code blocks apart.
    if (removed.location == 0)
        return true;
    const qsizetype previous = lineStart(text, removed.location - 1);
    const TextRange line{previous, removed.location - 1 - previous};
    return isBlank(QStringView(text).mid(line.location, line.length)) || !code.meets(line);
}

bool keepsBlocks(const QString& text, const SortedRanges& code, const Edit& edit)
{
    const QStringView removed = QStringView(text).mid(edit.removed.location, edit.removed.length);
    if (holdsDecisiveMarks(removed) || holdsDecisiveMarks(edit.inserted))
        return false;
    // An HTML comment is whole; any other "<" may open a tag that hides what follows.
    const QStringView withoutLineEnd = removed.endsWith(u'\n') ? removed.chopped(1) : removed;
    const bool comment = withoutLineEnd.startsWith(u"<!--") && withoutLineEnd.endsWith(u"-->");
    if (markupOpeners(removed) > (comment ? 1 : 0))
        return false;
    if (!removed.contains(u'\n') && !edit.inserted.contains(u'\n'))
        return keepsBlocksWithinLine(text, edit.removed.location);
    return edit.inserted.isEmpty() && removesLinesBetweenBlocks(text, code, edit.removed);
}

// Whether the text's end leaves a fence or an HTML block open, which would take in what follows.
bool mayLeaveBlockOpen(const QString& text, const std::vector<TextRange>& code)
{
    qsizetype last = text.size();
    while (last > 0 && text[last - 1].isSpace())
        --last;
    if (!code.empty() && code.back().max() >= last)
        return true;
    for (const char16_t* opener : {u"<script", u"<pre", u"<style", u"<textarea", u"<?", u"<!["})
        if (text.contains(QStringView(opener), Qt::CaseInsensitive))
            return true;
    return text.lastIndexOf(u"<!--") > text.lastIndexOf(u"-->") || text.lastIndexOf(u"<!") > text.lastIndexOf(u'>');
}

// The edits lie outside code, so each range moves by the growth of the edits before it.
void moveRanges(std::vector<TextRange>& ranges, const std::vector<Edit>& edits)
{
    qsizetype shift = 0;
    auto edit = edits.begin();
    for (TextRange& range : ranges) {
        for (; edit != edits.end() && edit->removed.max() <= range.location; ++edit)
            shift += edit->inserted.size() - edit->removed.length;
        range.location += shift;
    }
}

} // namespace

CodeTrackedText::CodeTrackedText(QString text, bool withParagraphs)
    : m_text(std::move(text))
    , m_withParagraphs(withParagraphs)
{
}

const std::vector<TextRange>& CodeTrackedText::code()
{
    if (!m_parsed)
        parse();
    return m_code;
}

const std::vector<bool>& CodeTrackedText::continuesParagraph()
{
    if (!m_parsed)
        parse();
    return m_continues;
}

void CodeTrackedText::parse()
{
    m_parsed = true;
    if (!m_withParagraphs && cannotHoldCode(m_text)) {
        m_code.clear();
        return;
    }
    const MarkdownNode::Pointer root = MarkdownParser::parse(m_text);
    m_code = CodeRangeCollector::codeRanges(*root, LineIndex(m_text));
    if (m_withParagraphs) {
        m_continues.assign(m_text.count(u'\n') + 1, false);
        markParagraphContinuations(*root, m_continues);
    }
}

void CodeTrackedText::forget()
{
    m_parsed = false;
    m_code.clear();
    m_continues.clear();
}

void CodeTrackedText::apply(const ProposedChange& change)
{
    if (change.replacements.empty())
        return;
    if (m_parsed && !movesWithout(change))
        forget();
    m_text = change.applied(m_text);
}

bool CodeTrackedText::movesWithout(const ProposedChange& change)
{
    const SortedRanges code(m_code);
    std::vector<Edit> edits;
    edits.reserve(change.replacements.size());
    for (const TextReplacement& r : change.replacements) {
        edits.push_back(narrowed(m_text, r));
        if (!keepsBlocks(m_text, code, edits.back()))
            return false;
    }
    if (m_withParagraphs) {
        // Only whole lines go, and with them their entries; from the back, so the lines before
        // keep their numbers.
        qsizetype line = 0;
        qsizetype counted = 0;
        std::vector<std::pair<qsizetype, qsizetype>> gone;
        for (const Edit& edit : edits) {
            line += QStringView(m_text).mid(counted, edit.removed.location - counted).count(u'\n');
            counted = edit.removed.location;
            const QStringView removed = QStringView(m_text).mid(edit.removed.location, edit.removed.length);
            if (const qsizetype lines = removed.count(u'\n'))
                gone.emplace_back(line, lines);
        }
        for (auto at = gone.rbegin(); at != gone.rend(); ++at)
            m_continues.erase(m_continues.begin() + at->first, m_continues.begin() + at->first + at->second);
    }
    moveRanges(m_code, edits);
    return true;
}

void CodeTrackedText::applyWithinLines(const ProposedChange& change)
{
    if (change.replacements.empty())
        return;
    const bool movesCodeOnly = std::none_of(change.replacements.begin(), change.replacements.end(),
        [&](const TextReplacement& r) {
            return holdsCodeMarks(r.replacement) || holdsCodeMarks(QStringView(m_text).mid(r.range.location, r.range.length));
        });
    if (m_parsed) {
        if (movesCodeOnly) {
            std::vector<Edit> edits;
            for (const TextReplacement& r : change.replacements)
                edits.push_back({r.range, r.replacement});
            moveRanges(m_code, edits);
        }
    }
    m_text = change.applied(m_text);
    if (m_parsed && !movesCodeOnly)
        m_code = CodeRangeCollector::codeRanges(m_text);
}

void CodeTrackedText::append(const QString& tail)
{
    if (tail.isEmpty())
        return;
    if (m_parsed && (!tail.startsWith(QStringLiteral("\n\n")) || mayLeaveBlockOpen(m_text, m_code)))
        forget();
    if (m_parsed) {
        CodeTrackedText added(tail, m_withParagraphs);
        for (TextRange range : added.code())
            m_code.push_back({range.location + m_text.size(), range.length});
        if (m_withParagraphs)
            m_continues.insert(m_continues.end(), added.m_continues.begin() + 1, added.m_continues.end());
    }
    m_text += tail;
}

} // namespace bw
