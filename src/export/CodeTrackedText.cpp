#include "export/CodeTrackedText.h"

#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownNode.h"
#include "document/markdown/MarkdownParser.h"
#include "text/SortedRanges.h"

#include <algorithm>
#include <iterator>
#include <optional>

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
// "]": one that is not yet closed, closed right before the edit (which may add or take away its
// colon), or closed by "]:", may take in the edit.
bool mayStartDefinition(QStringView content)
{
    if (!content.startsWith(u'['))
        return false;
    const qsizetype close = content.indexOf(u']');
    if (close < 0 || close + 1 == content.size() || content.left(close).contains(u'\\'))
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
    // Looked for within reach only: every edit of a long paragraph asks.
    const qsizetype searched = std::max<qsizetype>(0, at - reach - 2);
    const qsizetype blank
        = QStringView(text).mid(searched, std::min(at + 1, text.size()) - searched).lastIndexOf(u"\n\n");
    const qsizetype from = blank < 0 ? (searched == 0 ? 0 : -1) : searched + blank + 2;
    if (from < 0 || at - from > reach)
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
// Only the last top-level block can, so the search for openers starts at a block start no later.
bool mayLeaveBlockOpen(const QString& text, qsizetype lastBlock, const std::vector<TextRange>& code)
{
    qsizetype last = text.size();
    while (last > 0 && text[last - 1].isSpace())
        --last;
    if (!code.empty() && code.back().max() >= last)
        return true;
    const QStringView tail = QStringView(text).mid(lastBlock);
    for (const char16_t* opener : {u"<script", u"<pre", u"<style", u"<textarea", u"<?", u"<!["})
        if (tail.contains(QStringView(opener), Qt::CaseInsensitive))
            return true;
    return tail.lastIndexOf(u"<!--") > tail.lastIndexOf(u"-->") || tail.lastIndexOf(u"<!") > tail.lastIndexOf(u'>');
}

qsizetype growth(const Edit& edit)
{
    return edit.inserted.size() - edit.removed.length;
}

// The edits lie outside code, so each range moves by the growth of the edits before it.
void moveRanges(std::vector<TextRange>& ranges, const std::vector<Edit>& edits)
{
    qsizetype shift = 0;
    auto edit = edits.begin();
    for (TextRange& range : ranges) {
        for (; edit != edits.end() && edit->removed.max() <= range.location; ++edit)
            shift += growth(*edit);
        range.location += shift;
    }
}

// Block starts move like code ranges; one an edit reaches is dropped, which only makes a later
// stretch parsed again longer.
std::vector<qsizetype> movedStarts(const std::vector<qsizetype>& starts, const std::vector<Edit>& edits)
{
    std::vector<qsizetype> moved;
    moved.reserve(starts.size());
    qsizetype shift = 0;
    auto edit = edits.begin();
    for (const qsizetype start : starts) {
        for (; edit != edits.end() && edit->removed.max() < start; ++edit)
            shift += growth(*edit);
        if (edit == edits.end() || edit->removed.location > start)
            moved.push_back(start + shift);
    }
    return moved;
}

// Where positions no edit reaches lie in the edited text.
class EditedPositions {
public:
    explicit EditedPositions(const std::vector<Edit>& edits)
        : m_edits(edits)
    {
        m_growth.reserve(edits.size() + 1);
        m_growth.push_back(0);
        for (const Edit& edit : edits)
            m_growth.push_back(m_growth.back() + growth(edit));
    }

    qsizetype operator()(qsizetype at) const
    {
        const auto passed = std::upper_bound(m_edits.begin(), m_edits.end(), at,
            [](qsizetype position, const Edit& edit) { return position < edit.removed.max(); });
        return at + m_growth[passed - m_edits.begin()];
    }

private:
    const std::vector<Edit>& m_edits;
    std::vector<qsizetype> m_growth;
};

qsizetype lineEnd(const QString& text, qsizetype at)
{
    const qsizetype end = text.indexOf(u'\n', at);
    return end < 0 ? text.size() : end;
}

// Whether an edit reaches the line, its line feed included. The edits are in order and apart.
bool touchesLine(const QString& text, const std::vector<Edit>& edits, qsizetype start)
{
    const auto edit = std::lower_bound(edits.begin(), edits.end(), start,
        [](const Edit& edit, qsizetype at) { return edit.removed.max() < at; });
    return edit != edits.end() && edit->removed.location <= lineEnd(text, start) + 1;
}

// Marks the 0-based lines the edits take out whole, except the edits of the stretches parsed again.
template <typename Reparsed>
void markRemovedLines(const QString& text, const std::vector<Edit>& edits, Reparsed reparsed, std::vector<bool>& gone)
{
    qsizetype line = 0;
    qsizetype counted = 0;
    for (const Edit& edit : edits) {
        line += QStringView(text).mid(counted, edit.removed.location - counted).count(u'\n');
        counted = edit.removed.location;
        if (reparsed(edit.removed.location))
            continue;
        const qsizetype lines = QStringView(text).mid(edit.removed.location, edit.removed.length).count(u'\n');
        std::fill(gone.begin() + line, gone.begin() + line + lines, true);
    }
}

void appendKept(std::vector<bool>& to, const std::vector<bool>& from, const std::vector<bool>& gone,
    qsizetype begin, qsizetype end)
{
    for (qsizetype line = begin; line < end; ++line)
        if (!gone[line])
            to.push_back(from[line]);
}

// A full reference link, "[text][label]", takes its label out of the inline text only when the
// label is defined, which may be outside a stretch parsed alone: a backtick in such a label may
// then be code or not, and a definition of such a label in the stretch may have been made or
// unmade. Such a stretch, and an edit that changes blocks and puts or takes such a reference or
// definition, have the whole text parsed again.
bool mayHangOnDefinitions(QStringView text)
{
    for (qsizetype at = text.indexOf(u"]["); at >= 0; at = text.indexOf(u"][", at + 2)) {
        const QStringView label = text.mid(at + 2);
        const qsizetype end = label.indexOf(u']');
        if (label.left(end < 0 ? label.size() : end).contains(u'`'))
            return true;
    }
    // A definition of such a label that the edit may have made or unmade.
    for (qsizetype at = text.indexOf(u"]:"); at >= 0; at = text.indexOf(u"]:", at + 2)) {
        const QStringView before = text.left(at);
        const QStringView line = before.mid(before.lastIndexOf(u'\n') + 1);
        if (line.contains(u'[') && line.contains(u'`'))
            return true;
    }
    return false;
}

struct Parsed {
    std::vector<TextRange> code;
    std::vector<qsizetype> blocks;
    std::vector<bool> continues;
};

Parsed parsedText(const QString& text, bool withParagraphs)
{
    Parsed parsed;
    const MarkdownNode::Pointer root = MarkdownParser::parse(text);
    const LineIndex lines(text);
    parsed.code = CodeRangeCollector::codeRanges(*root, lines);
    for (const MarkdownNode& block : root->children()) {
        const std::optional<SourceRange> range = block.sourceRange();
        if (range && range->start.line >= 1 && range->start.line <= lines.lineCount())
            parsed.blocks.push_back(lines.lineStart(range->start.line));
    }
    // Footnote definitions come last in the tree, wherever they stand.
    std::sort(parsed.blocks.begin(), parsed.blocks.end());
    parsed.blocks.erase(std::unique(parsed.blocks.begin(), parsed.blocks.end()), parsed.blocks.end());
    if (withParagraphs) {
        parsed.continues.assign(text.count(u'\n') + 1, false);
        markParagraphContinuations(*root, parsed.continues);
    }
    return parsed;
}

// A stretch of the text parsed again: [from, to) before the edit, [editedFrom, editedTo) after it;
// without an end it runs to the end of the text.
struct Stretch {
    qsizetype from = 0;
    std::optional<qsizetype> to;
    qsizetype editedFrom = 0;
    qsizetype editedTo = 0;
    Parsed parsed;

    bool holds(qsizetype at) const { return at >= from && (!to || at < *to); }
};

// From the last block before the edit on a line no edit reaches, to the first block after it,
// again on a line no edit reaches, that starts afresh in the edited text too: tried in growing
// batches, each parse ending after the last candidate's line.
Stretch reparsedStretch(const QString& text, const std::vector<qsizetype>& blocks, bool withParagraphs,
    const std::vector<Edit>& edits, const EditedPositions& moved, const Edit& edit, const QString& edited)
{
    Stretch stretch;
    const qsizetype firstLine = lineStart(text, edit.removed.location);
    for (auto start = std::lower_bound(blocks.begin(), blocks.end(), firstLine); start != blocks.begin();) {
        --start;
        if (!touchesLine(text, edits, *start)) {
            stretch.from = *start;
            break;
        }
    }
    stretch.editedFrom = stretch.from == 0 ? 0 : moved(stretch.from);

    std::vector<qsizetype> candidates;
    auto nextStart = std::lower_bound(blocks.begin(), blocks.end(), std::max(edit.removed.max(), stretch.from + 1));
    const auto gather = [&](size_t count) {
        for (; candidates.size() < count && nextStart != blocks.end(); ++nextStart)
            if (!touchesLine(text, edits, *nextStart))
                candidates.push_back(*nextStart);
    };
    for (size_t tried = 0, batch = 1;; batch *= 4) {
        gather(tried + batch + 1);
        const size_t last = std::min(candidates.size(), tried + batch);
        const qsizetype editedEnd = last < candidates.size()
            ? lineEnd(edited, moved(candidates[last - 1])) + 1
            : edited.size();
        stretch.parsed = parsedText(edited.mid(stretch.editedFrom, editedEnd - stretch.editedFrom), withParagraphs);
        for (size_t i = tried; i < last && !stretch.to; ++i)
            if (std::binary_search(stretch.parsed.blocks.begin(), stretch.parsed.blocks.end(),
                    moved(candidates[i]) - stretch.editedFrom))
                stretch.to = candidates[i];
        if (stretch.to || editedEnd == edited.size())
            break;
        tried = last;
    }
    stretch.editedTo = stretch.to ? moved(*stretch.to) : edited.size();
    return stretch;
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
        m_blocks.clear();
        return;
    }
    Parsed parsed = parsedText(m_text, m_withParagraphs);
    m_code = std::move(parsed.code);
    m_blocks = std::move(parsed.blocks);
    m_continues = std::move(parsed.continues);
}

void CodeTrackedText::forget()
{
    m_parsed = false;
    m_code.clear();
    m_continues.clear();
    m_blocks.clear();
}

void CodeTrackedText::apply(const ProposedChange& change)
{
    if (change.replacements.empty())
        return;
    QString edited = change.applied(m_text);
    if (m_parsed)
        follow(change, edited);
    m_text = std::move(edited);
}

void CodeTrackedText::follow(const ProposedChange& change, const QString& edited)
{
    std::vector<Edit> edits;
    edits.reserve(change.replacements.size());
    for (const TextReplacement& r : change.replacements)
        edits.push_back(narrowed(m_text, r));
    const EditedPositions moved(edits);

    // An edit inside a stretch parsed again needs no look of its own.
    const SortedRanges code(m_code);
    std::vector<Stretch> stretches;
    for (const Edit& edit : edits) {
        if (!stretches.empty()) {
            const std::optional<qsizetype>& end = stretches.back().to;
            if (!end)
                break;
            if (edit.removed.location < *end)
                continue;
        }
        if (keepsBlocks(m_text, code, edit))
            continue;
        if (m_blocks.empty() || mayHangOnDefinitions(edit.inserted)
            || mayHangOnDefinitions(QStringView(m_text).mid(edit.removed.location, edit.removed.length))) {
            forget();
            return;
        }
        stretches.push_back(reparsedStretch(m_text, m_blocks, m_withParagraphs, edits, moved, edit, edited));
        const Stretch& stretch = stretches.back();
        // A definition the stretch held before may be gone: references anywhere may read anew.
        const QStringView parsed = QStringView(edited).mid(stretch.editedFrom, stretch.editedTo - stretch.editedFrom);
        const QStringView before = QStringView(m_text).mid(stretch.from, stretch.to.value_or(m_text.size()) - stretch.from);
        if (mayHangOnDefinitions(parsed) || mayHangOnDefinitions(before)) {
            forget();
            return;
        }
    }
    // The stretches are in order and apart.
    const auto reparsed = [&](qsizetype at) {
        const auto after = std::upper_bound(stretches.begin(), stretches.end(), at,
            [](qsizetype position, const Stretch& stretch) { return position < stretch.from; });
        return after != stretches.begin() && std::prev(after)->holds(at);
    };

    std::vector<TextRange> codeRanges;
    std::vector<TextRange> movedCode = m_code;
    moveRanges(movedCode, edits);
    for (size_t i = 0; i < m_code.size(); ++i)
        if (!reparsed(m_code[i].location))
            codeRanges.push_back(movedCode[i]);
    std::vector<qsizetype> outside;
    std::copy_if(
        m_blocks.begin(), m_blocks.end(), std::back_inserter(outside), [&](qsizetype at) { return !reparsed(at); });
    std::vector<qsizetype> blocks = movedStarts(outside, edits);
    for (const Stretch& stretch : stretches) {
        for (const TextRange& range : stretch.parsed.code)
            if (range.location + stretch.editedFrom < stretch.editedTo)
                codeRanges.push_back({range.location + stretch.editedFrom, range.length});
        for (const qsizetype start : stretch.parsed.blocks)
            if (start + stretch.editedFrom < stretch.editedTo)
                blocks.push_back(start + stretch.editedFrom);
    }
    std::sort(codeRanges.begin(), codeRanges.end(),
        [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    std::sort(blocks.begin(), blocks.end());

    if (m_withParagraphs) {
        std::vector<bool> gone(m_continues.size(), false);
        markRemovedLines(m_text, edits, reparsed, gone);
        std::vector<bool> continues;
        continues.reserve(m_continues.size());
        qsizetype line = 0;
        qsizetype lineAt = 0;
        for (const Stretch& stretch : stretches) {
            const qsizetype fromLine = line + QStringView(m_text).mid(lineAt, stretch.from - lineAt).count(u'\n');
            appendKept(continues, m_continues, gone, line, fromLine);
            const qsizetype stretchLines = stretch.to
                ? QStringView(edited).mid(stretch.editedFrom, stretch.editedTo - stretch.editedFrom).count(u'\n')
                : qsizetype(stretch.parsed.continues.size());
            continues.insert(continues.end(), stretch.parsed.continues.begin(),
                stretch.parsed.continues.begin() + stretchLines);
            if (!stretch.to) {
                line = qsizetype(m_continues.size());
                break;
            }
            line = fromLine + QStringView(m_text).mid(stretch.from, *stretch.to - stretch.from).count(u'\n');
            lineAt = *stretch.to;
        }
        appendKept(continues, m_continues, gone, line, qsizetype(m_continues.size()));
        m_continues = std::move(continues);
    }
    m_code = std::move(codeRanges);
    m_blocks = std::move(blocks);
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
        std::vector<Edit> edits;
        for (const TextReplacement& r : change.replacements)
            edits.push_back({r.range, r.replacement});
        if (movesCodeOnly)
            moveRanges(m_code, edits);
        m_blocks = movedStarts(m_blocks, edits);
    }
    m_text = change.applied(m_text);
    if (m_parsed && !movesCodeOnly)
        m_code = CodeRangeCollector::codeRanges(m_text);
}

void CodeTrackedText::append(const QString& tail)
{
    if (tail.isEmpty())
        return;
    if (m_parsed
        && (!tail.startsWith(QStringLiteral("\n\n"))
            || mayLeaveBlockOpen(m_text, m_blocks.empty() ? 0 : m_blocks.back(), m_code)))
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
