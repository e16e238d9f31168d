#include "document/markdown/BlockParser.h"

#include "document/markdown/MarkdownParser.h"
#include "text/SideBySide.h"

#include <algorithm>

namespace bw::BlockParser {

namespace {

struct Piece {
    TextRange range;
    MarkdownNode::Pointer document;
    // Counted in the piece.
    std::vector<LinkDefinition> found;
};

Piece parsePiece(const QString& text, TextRange range, std::span<const LinkDefinition> known)
{
    Piece piece{range, nullptr, {}};
    piece.document = MarkdownParser::parse(QStringView(text).sliced(range.location, range.length), known, piece.found);
    return piece;
}

BlockKind blockKind(const MarkdownNode& node)
{
    switch (node.kind()) {
    case MarkdownNodeKind::heading:
        return BlockKind::heading;
    case MarkdownNodeKind::codeBlock:
        return BlockKind::codeBlock;
    case MarkdownNodeKind::blockQuote:
        return BlockKind::blockquote;
    case MarkdownNodeKind::unorderedList:
    case MarkdownNodeKind::orderedList:
        return BlockKind::list;
    case MarkdownNodeKind::thematicBreak:
        return BlockKind::thematicBreak;
    case MarkdownNodeKind::htmlBlock:
        return BlockKind::htmlBlock;
    case MarkdownNodeKind::table:
        return BlockKind::table;
    default:
        return BlockKind::paragraph;
    }
}

// The positioned top-level blocks of a parsed stretch whose first line is `lineOffset` + 1.
std::vector<BlockRange> blocks(const MarkdownNode::Pointer& document, const LineIndex& index, int lineOffset)
{
    std::vector<BlockRange> result;
    result.reserve(size_t(document->childCount()));
    for (qsizetype i = 0; i < document->childCount(); ++i) {
        const MarkdownNode& node = document->child(i);
        const auto range = node.sourceRange();
        if (!range)
            continue;
        const auto start = index.offset(lineOffset + range->start.line, range->start.column);
        const auto end = index.offset(lineOffset + range->end.line, range->end.column);
        if (!start || !end || *start >= *end)
            continue;
        result.push_back({{*start, *end - *start}, blockKind(node), document->sharedChild(i), lineOffset});
    }
    return result;
}

// The fenced code block that a list or quote ends in, inside its last item or line.
const MarkdownNode* fenceAtEnd(const MarkdownNode& block)
{
    const MarkdownNode* node = &block;
    while (node->childCount() > 0 && node->child(node->childCount() - 1).isBlock()) {
        node = &node->child(node->childCount() - 1);
        if (node->kind() == MarkdownNodeKind::codeBlock)
            return node->isFenced() ? node : nullptr;
    }
    return nullptr;
}

bool mayContinueList(const QString& text, qsizetype lineStart)
{
    if (lineStart >= text.size())
        return false;
    const QChar first = text[lineStart];
    return first == u' ' || first == u'\t' || first == u'-' || first == u'+' || first == u'*' || first.isDigit();
}

// Whether the piece's last block may take in the line that starts at the position.
bool runsOnTo(const Piece& piece, const QString& text, qsizetype lineStart)
{
    const MarkdownNode& document = *piece.document;
    return document.childCount() > 0
        && mayReachLineAfterBlank(document.child(document.childCount() - 1), text, lineStart, true);
}

bool opensWithLetter(const QString& text, qsizetype lineStart)
{
    return lineStart < text.size() && text[lineStart].isLetter();
}

// The first place from `from` on where the text may be cut into pieces parsed apart: a line after a
// blank line that opens with a letter, so no list or indented code before it can take it in. The
// line before the blank one opening with a letter too makes it unlikely that the cut falls inside
// a fence, where the piece before would be left open; that is checked after the parse.
qsizetype cutFrom(const QString& text, qsizetype from, qsizetype end)
{
    for (qsizetype blank = text.indexOf(u"\n\n", from); blank >= 0 && blank + 2 < end;
         blank = text.indexOf(u"\n\n", blank + 1)) {
        const qsizetype cut = blank + 2;
        const qsizetype lineBefore = text.lastIndexOf(u'\n', blank - 1) + 1;
        if (opensWithLetter(text, cut) && opensWithLetter(text, lineBefore) && !lineHoldsLoneReturn(text, cut))
            return cut;
    }
    return -1;
}

std::vector<TextRange> pieceRanges(const QString& text, TextRange range, Pieces pieces)
{
    const qsizetype count = std::min<qsizetype>(pieces.most, range.length / std::max<qsizetype>(pieces.length, 1));
    return SideBySide::pieces(range, size_t(std::max<qsizetype>(count, 1)), pieces.length,
        [&](qsizetype from) { return cutFrom(text, from, range.max()); });
}

std::vector<Piece> parseSideBySide(
    const QString& text, const std::vector<TextRange>& ranges, std::span<const LinkDefinition> known)
{
    std::vector<Piece> pieces(ranges.size());
    SideBySide::run(ranges.size(), [&](size_t i) { pieces[i] = parsePiece(text, ranges[i], known); });
    return pieces;
}

// Where a piece's last block runs on into the next piece, the two were not apart after all: the
// rest is parsed as one piece. Definitions one piece read may be used by the others: then the
// whole stretch is.
void joinWhereNotApart(
    std::vector<Piece>& pieces, const QString& text, TextRange range, std::span<const LinkDefinition> known)
{
    size_t joined = 1;
    while (joined < pieces.size() && !runsOnTo(pieces[joined - 1], text, pieces[joined].range.location))
        ++joined;
    if (joined < pieces.size()) {
        const qsizetype start = pieces[joined - 1].range.location;
        pieces[joined - 1] = parsePiece(text, {start, range.max() - start}, known);
        pieces.resize(joined);
    }
    const bool definitionsRead
        = std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return !piece.found.empty(); });
    if (pieces.size() > 1 && definitionsRead) {
        pieces.resize(1);
        pieces.front() = parsePiece(text, range, known);
    }
}

} // namespace

Pieces Pieces::forThisMachine()
{
    return {SideBySide::leastPiece, SideBySide::threads()};
}

Parsed parse(
    const QString& text, TextRange range, const LineIndex& index, std::span<const LinkDefinition> known, Pieces pieces)
{
    std::vector<Piece> parsed = parseSideBySide(text, pieceRanges(text, range, pieces), known);
    joinWhereNotApart(parsed, text, range, known);
    Parsed result;
    for (Piece& piece : parsed) {
        const int lineOffset = *index.line(piece.range.location) - 1;
        std::vector<BlockRange> pieceBlocks = blocks(piece.document, index, lineOffset);
        result.blocks.insert(result.blocks.end(), std::make_move_iterator(pieceBlocks.begin()),
            std::make_move_iterator(pieceBlocks.end()));
        for (LinkDefinition& definition : piece.found) {
            definition.range.location += piece.range.location;
            result.definitions.push_back(std::move(definition));
        }
    }
    result.mayRunOn = runsOnTo(parsed.back(), text, range.max());
    return result;
}

bool endsWithBlankLine(const QString& text, qsizetype end)
{
    return end >= 2 && text[end - 1] == u'\n' && text[end - 2] == u'\n';
}

bool lineHoldsLoneReturn(const QString& text, qsizetype lineStart)
{
    for (qsizetype i = lineStart; i < text.size() && text[i] != u'\n'; ++i)
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            return true;
    return false;
}

bool mayReachLineAfterBlank(const MarkdownNode& block, const QString& text, qsizetype lineStart, bool mayBeOpen)
{
    switch (blockKind(block)) {
    case BlockKind::list:
        // Parsed alone, a list that ends in a fence tells not whether the fence was closed: it is
        // taken for open, which only makes a region a block longer.
        return mayContinueList(text, lineStart)
            || (mayBeOpen ? fenceAtEnd(block) != nullptr : fenceReachesLineAfter(block));
    case BlockKind::codeBlock:
    case BlockKind::htmlBlock:
        return mayBeOpen || (lineStart < text.size() && (text[lineStart] == u' ' || text[lineStart] == u'\t'));
    default:
        return false;
    }
}

bool fenceReachesLineAfter(const MarkdownNode& block)
{
    const MarkdownNode* fence = fenceAtEnd(block);
    if (!fence)
        return false;
    const auto fenceRange = fence->sourceRange();
    const auto blockRange = block.sourceRange();
    return fenceRange && blockRange && fenceRange->end.line > blockRange->end.line;
}

} // namespace bw::BlockParser
