#include "document/markdown/TextRunEdit.h"

#include "document/markdown/MarkdownTree.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace bw {

namespace {

// A reference's label is at most 999 characters long: a "[" further back opens no label that
// could reach the change.
constexpr qsizetype labelReach = 1000;

int utf8Bytes(QStringView characters)
{
    int bytes = 0;
    for (const QChar c : characters) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit))
            bytes += 4;
        else if (!QChar::isLowSurrogate(unit))
            bytes += 3;
    }
    return bytes;
}

bool isSpace(QChar c)
{
    return c == u' ';
}

// Characters that make no mark of the parser or the styler together with another of them, and
// beside which they change none: letters, digits, the space, the common punctuation of prose and
// every other printed character past ASCII.
bool isInert(QChar c)
{
    if (c.unicode() < 0x80)
        return c.isLetterOrNumber() || QStringView(u" .,;?!'\"").contains(c);
    return c.isSurrogate() || (c.isPrint() && !c.isSpace());
}

// Entities, links (an address stands right after "]("), raw HTML, escapes, the extended autolinks
// and the addresses the styler links all need one of these.
bool mayStartEntityLinkOrAddress(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return QStringView(u"&:@[]<>\\").contains(c); })
        || word.contains(u"www", Qt::CaseInsensitive);
}

// The text node reached by picking a child level by level, through nothing but emphasis.
template <typename Pick> const MarkdownNode* textNodeUnder(const MarkdownNode& paragraph, Pick pick)
{
    for (const MarkdownNode* node = &paragraph;;) {
        node = pick(node->children());
        if (!node)
            return nullptr;
        switch (node->kind()) {
        case MarkdownNodeKind::text:
            return node;
        case MarkdownNodeKind::emphasis:
        case MarkdownNodeKind::strong:
        case MarkdownNodeKind::strikethrough:
            break;
        default:
            return nullptr;
        }
    }
}

// The text node that holds the stretch with room on both sides.
const MarkdownNode* textNodeHolding(const MarkdownNode& paragraph, SourcePosition start, SourcePosition end)
{
    return textNodeUnder(paragraph, [&](std::span<const MarkdownNode> children) -> const MarkdownNode* {
        const auto holding = std::find_if(children.begin(), children.end(), [&](const MarkdownNode& child) {
            const auto range = child.sourceRange();
            return range && range->start < start && end < range->end;
        });
        return holding == children.end() ? nullptr : &*holding;
    });
}

// The last text node that starts before the position.
const MarkdownNode* lastTextNodeBefore(const MarkdownNode& paragraph, SourcePosition position)
{
    return textNodeUnder(paragraph, [&](std::span<const MarkdownNode> children) -> const MarkdownNode* {
        const MarkdownNode* last = nullptr;
        for (const MarkdownNode& child : children) {
            const auto range = child.sourceRange();
            if (range && !(range->start < position))
                break;
            if (range)
                last = &child;
        }
        return last;
    });
}

QString withoutTrailingSpaces(QStringView characters)
{
    while (characters.endsWith(u' '))
        characters.chop(1);
    return characters.toString();
}

// The paragraph or table cell that holds the position, found through the items of lists or the
// rows of a table alone; the block's own node when it is a paragraph.
const MarkdownNode* paragraphHolding(const MarkdownNode& block, SourcePosition position)
{
    for (const MarkdownNode* node = &block;;) {
        switch (node->kind()) {
        case MarkdownNodeKind::paragraph:
        case MarkdownNodeKind::tableCell:
            return node;
        case MarkdownNodeKind::unorderedList:
        case MarkdownNodeKind::orderedList:
        case MarkdownNodeKind::listItem:
        case MarkdownNodeKind::table:
        case MarkdownNodeKind::tableRow:
            break;
        default:
            return nullptr;
        }
        const auto children = node->children();
        const auto holding = std::find_if(children.begin(), children.end(), [&](const MarkdownNode& child) {
            const auto range = child.sourceRange();
            return range && range->start <= position && position <= range->end;
        });
        if (holding == children.end())
            return nullptr;
        node = &*holding;
    }
}

} // namespace

std::optional<BlockRange> TextRunEdit::edited(const BlockRange& paragraph, const QString& newText,
    const TextChange& change, const QString& replaced, const LineIndex& newIndex)
{
    const qsizetype start = change.range.location;
    const qsizetype end = change.range.max();
    const QStringView inserted = QStringView(newText).sliced(start, change.range.length);
    const TextRange old = paragraph.utf16Range;
    // Typing or deleting only: a replacement goes the long way.
    if (!holdsTextRuns(paragraph.kind) || old.length < minimumLength || !paragraph.markup
        || inserted.isEmpty() == replaced.isEmpty() || !isPlain(inserted) || !isPlain(replaced) || start <= old.location
        || change.oldEnd() > old.max())
        return std::nullopt;
    const bool inTable = paragraph.kind == BlockKind::table;
    const TextRange now{old.location, old.length + change.changeInLength()};
    const int line = newIndex.lineHolding(start);
    const qsizetype lineStart = newIndex.lineStart(line);
    const qsizetype lineBreak = newText.indexOf(u'\n', end);
    const TextRange lineRange{lineStart, (lineBreak < 0 ? newText.size() : lineBreak) - lineStart};
    const QStringView rest = QStringView(newText).sliced(end, lineRange.max() - end);
    const bool atLineEnd = std::all_of(rest.begin(), rest.end(), isSpace);
    // The parser trims a cell's text: a key at a row's end may change what it keeps.
    if (inTable && atLineEnd)
        return std::nullopt;

    const int column = 1 + utf8Bytes(QStringView(newText).sliced(lineStart, start - lineStart));
    Place place;
    place.start = {line - paragraph.lineOffset, column};
    place.oldEnd = {place.start.line, column + utf8Bytes(replaced)};
    place.byteShift = utf8Bytes(inserted) - utf8Bytes(replaced);
    // The text before the change on its line, where both texts agree, is read in the old tree.
    const MarkdownNode* holding = paragraphHolding(*paragraph.markup, place.start);
    if (!holding)
        return std::nullopt;
    // An item's paragraph begins after the item's marker on its first line.
    qsizetype contentStart = lineStart;
    if (const auto held = holding->sourceRange(); held && held->start.line == place.start.line) {
        const auto offset = newIndex.offset(line, held->start.column);
        if (!offset || *offset < lineStart || *offset >= start)
            return std::nullopt;
        contentStart = *offset;
    }
    const bool lineKept
        = inTable ? staysTableRow(newText, lineRange) : staysProseLine(newText, lineRange, contentStart, start);
    if (!lineKept || !isApartFromMarks(newText, now, lineRange, {start, end - start}, replaced, atLineEnd))
        return std::nullopt;
    place.text
        = atLineEnd ? lastTextNodeBefore(*holding, place.start) : textNodeHolding(*holding, place.start, place.oldEnd);
    if (!place.text)
        return std::nullopt;
    const SourceRange range = *place.text->sourceRange();
    const auto nodeStart = newIndex.offset(line, range.start.column);
    if (range.start.line != place.start.line || range.end.line != place.start.line || !nodeStart || *nodeStart >= start)
        return std::nullopt;

    // The node's literal must be its text as written, with no escape or entity read into it; at a
    // line's end that is the rest of the line but for the space the parser leaves out.
    const QStringView before = QStringView(newText).sliced(*nodeStart, start - *nodeStart);
    QString written;
    QString wasWritten;
    if (atLineEnd) {
        written = withoutTrailingSpaces(QStringView(newText).sliced(*nodeStart, lineRange.max() - *nodeStart));
        wasWritten = withoutTrailingSpaces(before.toString() + replaced + rest.toString());
    } else {
        const auto nodeEnd = newIndex.offset(line, range.end.column + place.byteShift);
        if (!nodeEnd || *nodeEnd <= end)
            return std::nullopt;
        written = newText.mid(*nodeStart, *nodeEnd - *nodeStart);
        wasWritten = before.toString() + replaced + newText.mid(end, *nodeEnd - end);
    }
    if (written.isEmpty() || place.text->literal() != wasWritten
        || range.end.column != range.start.column + utf8Bytes(wasWritten))
        return std::nullopt;
    place.newTextEnd = range.start.column + utf8Bytes(written);
    return BlockRange{now, paragraph.kind, copied(*paragraph.markup, now.length, place, written), paragraph.lineOffset};
}

bool TextRunEdit::holdsTextRuns(BlockKind kind)
{
    return kind == BlockKind::paragraph || kind == BlockKind::list || kind == BlockKind::table;
}

bool TextRunEdit::isPlain(QStringView characters)
{
    return std::all_of(characters.begin(), characters.end(), isInert);
}

bool TextRunEdit::staysProseLine(const QString& text, TextRange line, qsizetype contentStart, qsizetype start)
{
    const QStringView characters = QStringView(text).sliced(line.location, line.length);
    // A line whose text starts with a letter starts no block; one without a pipe is no table row,
    // and one without tabs or carriage returns ends where the parser sees it end.
    qsizetype first = contentStart;
    while (first < start && text[first] == u' ')
        ++first;
    return first < start && text[first].isLetter() && !characters.contains(u'|') && !characters.contains(u'\r')
        && !characters.contains(u'\t');
}

bool TextRunEdit::staysTableRow(const QString& text, TextRange line)
{
    const QStringView characters = QStringView(text).sliced(line.location, line.length);
    // A row that opens with its pipe starts no other block whatever its cells hold; without tabs
    // or carriage returns it ends where the parser sees it end.
    qsizetype first = 0;
    while (first < 3 && first < characters.size() && characters[first] == u' ')
        ++first;
    return first < characters.size() && characters[first] == u'|' && !characters.contains(u'\r')
        && !characters.contains(u'\t');
}

bool TextRunEdit::isApartFromMarks(const QString& text, TextRange paragraph, TextRange line, TextRange changed,
    const QString& replaced, bool atLineEnd)
{
    const qsizetype start = changed.location;
    const qsizetype end = changed.max();
    const QStringView characters = QStringView(text).sliced(line.location, line.length);
    // Emphasis, code and strikethrough marks read the characters right beside them.
    if (!isInert(text[start - 1]) || (!atLineEnd && !isInert(text[end])))
        return false;

    qsizetype wordStart = start;
    while (wordStart > line.location && text[wordStart - 1] != u' ')
        --wordStart;
    qsizetype wordEnd = end;
    while (wordEnd < line.max() && text[wordEnd] != u' ')
        ++wordEnd;
    const QStringView before = QStringView(text).sliced(wordStart, start - wordStart);
    const QStringView behind = QStringView(text).sliced(end, wordEnd - end);
    if (mayStartEntityLinkOrAddress(QStringView(text).sliced(wordStart, wordEnd - wordStart))
        || mayStartEntityLinkOrAddress(before.toString() + replaced + behind.toString()))
        return false;
    // Two spaces ending a line make a hard break of it.
    if (atLineEnd) {
        const QString oldLine
            = characters.first(start - line.location).toString() + replaced + text.mid(end, line.max() - end);
        if (characters.endsWith(u"  ") || oldLine.endsWith(u"  "))
            return false;
    }

    // Inside a bracket the change may make or unmake a reference's label.
    for (qsizetype i = start - 1; i >= std::max(paragraph.location, start - labelReach); --i) {
        if (text[i] == u']')
            break;
        if (text[i] == u'[')
            return false;
    }
    return true;
}

MarkdownNode::Pointer TextRunEdit::copied(
    const MarkdownNode& paragraph, qsizetype length, const Place& place, QStringView literal)
{
    const MarkdownTree& old = *paragraph.m_tree;
    // A paragraph with a tree of its own, as one edited before has, is copied whole and its
    // strings shared, the new literal put after them, until what they hold left over passes about
    // as much as is in use; it is then copied node by node, which keeps only what is in use.
    const bool whole = &paragraph == &old.nodes.front() && old.strings.size() + literal.size() <= 2 * length;
    std::shared_ptr<MarkdownTree> tree;
    size_t textIndex = 0;
    if (whole) {
        tree = std::make_shared<MarkdownTree>(old);
        textIndex = size_t(place.text - old.nodes.data());
    } else {
        tree = subtreeOf(paragraph, place.text, textIndex);
    }
    for (MarkdownNode& node : tree->nodes) {
        node.m_tree = tree.get();
        for (SourcePosition* position : {&node.m_range.start, &node.m_range.end})
            if (position->line == place.start.line && position->column >= place.oldEnd.column)
                position->column += place.byteShift;
    }
    MarkdownNode& text = tree->nodes[textIndex];
    text.m_literal = {std::int32_t(tree->strings.size()), std::int32_t(literal.size())};
    text.m_range.end.column = place.newTextEnd;
    tree->strings += literal;
    return tree->root();
}

std::shared_ptr<MarkdownTree> TextRunEdit::subtreeOf(
    const MarkdownNode& paragraph, const MarkdownNode* text, size_t& textIndex)
{
    auto tree = std::make_shared<MarkdownTree>();
    tree->strings.reserve(paragraph.m_tree->strings.size());
    const auto append = [&](QStringView string) {
        const MarkdownNode::Slice slice{std::int32_t(tree->strings.size()), std::int32_t(string.size())};
        tree->strings += string;
        return slice;
    };
    // Breadth first, so that each node's children stand side by side as the parser's trees have them.
    std::vector<const MarkdownNode*> originals{&paragraph};
    tree->nodes.push_back(paragraph);
    for (size_t i = 0; i < originals.size(); ++i) {
        const MarkdownNode& original = *originals[i];
        if (&original == text)
            textIndex = i;
        const auto firstChild = std::int32_t(tree->nodes.size());
        for (const MarkdownNode& child : original.children()) {
            originals.push_back(&child);
            tree->nodes.push_back(child);
        }
        MarkdownNode& node = tree->nodes[i];
        node.m_firstChild = firstChild;
        node.m_literal = append(original.literal());
        node.m_second = append(original.string(original.m_second));
        node.m_third = append(original.string(original.m_third));
        // A table's alignments and spans go with its node.
        if (original.m_table >= 0) {
            node.m_table = std::int32_t(tree->tables.size());
            tree->tables.push_back(original.m_tree->tables[size_t(original.m_table)]);
        }
    }
    return tree;
}

} // namespace bw
