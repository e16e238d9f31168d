#include "document/markdown/MarkdownParser.h"

#include "document/markdown/MarkdownTree.h"
#include "document/markdown/ParseArena.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// The node layout of the installed library: literals read in place, without the copy that
// cmark_node_get_literal makes of each.
#include <cmark-gfm/node.h>
// The parser's map of link reference definitions, which no public call reaches (DefinitionReader).
#include <cmark-gfm/parser.h>
#include <cmark-gfm/references.h>
#include <cmark-gfm/utf8.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

// The library keeps the characters its inline extensions react to ("~" for strikethrough) in one
// table for the whole process: each parse sets them before it reads its inlines and clears them
// after, so a parse ending on one thread (an export) leaves a parse on another (a keystroke's)
// blind to "~~" midway. Every parser here attaches the same extensions, so this definition, which
// the library calls in place of its own, sets the characters through the library's and never
// clears them.
extern "C" void cmark_manage_extensions_special_characters(cmark_parser* parser, int add)
{
    using Manage = void (*)(cmark_parser*, int);
    static const auto library
        = reinterpret_cast<Manage>(dlsym(RTLD_NEXT, "cmark_manage_extensions_special_characters"));
    if (add)
        library(parser, add);
}

namespace bw {

namespace {

struct Extensions {
    cmark_syntax_extension* table = nullptr;
    cmark_syntax_extension* strikethrough = nullptr;
    cmark_syntax_extension* tasklist = nullptr;
};

const Extensions& extensions()
{
    static const Extensions found = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return Extensions{cmark_find_syntax_extension("table"), cmark_find_syntax_extension("strikethrough"),
            cmark_find_syntax_extension("tasklist")};
    }();
    return found;
}

bool isLoneSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

bool needsParserCopy(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c > u'\r' && (c < 0xD800 || c > 0xDFFF))
            continue;
        if (c == u'\0' || (c == u'\r' && (i + 1 == n || text[i + 1] != u'\n')))
            return true;
        if (c >= 0xD800 && isLoneSurrogate(text, i))
            return true;
    }
    return false;
}

// What the parser reads. Its positions must count like the text's line index, which counts a
// lone surrogate as two bytes, so lone surrogates become a two-byte letter and NUL (which the
// parser would widen to three bytes) a one-byte control character. The parser ends lines at a
// lone carriage return and the line index does not: it reads a line feed there, and its positions
// are carried back to the text's own lines. The user's text is never changed.
struct ParserInput {
    QByteArray bytes;
    // Byte offsets of the text's own line starts, when they differ from the parser's.
    std::vector<int> textLineStarts;
};

std::vector<int> lineFeedStarts(const QByteArray& bytes)
{
    std::vector<int> starts{0};
    const char* data = bytes.constData();
    const char* end = data + bytes.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
        starts.push_back(int(p - data + 1));
    return starts;
}

ParserInput parserInput(QStringView text)
{
    if (!needsParserCopy(text))
        return {text.toUtf8(), {}};
    QString copy = text.toString();
    bool hasLoneReturn = false;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const char16_t c = copy[i].unicode();
        if (c == u'\0')
            copy[i] = QChar(0x01);
        else if (c >= 0xD800 && c <= 0xDFFF && isLoneSurrogate(copy, i))
            copy[i] = QChar(0x00C0);
        else if (c == u'\r' && (i + 1 == copy.size() || copy[i + 1] != u'\n'))
            hasLoneReturn = true;
    }
    if (!hasLoneReturn)
        return {copy.toUtf8(), {}};
    std::vector<int> textLineStarts = lineFeedStarts(copy.toUtf8());
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy[i] == u'\r' && (i + 1 == copy.size() || copy[i + 1] != u'\n'))
            copy[i] = QChar(u'\n');
    }
    return {copy.toUtf8(), std::move(textLineStarts)};
}

MarkdownNodeKind kindOf(cmark_node* node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
        return MarkdownNodeKind::document;
    case CMARK_NODE_BLOCK_QUOTE:
        return MarkdownNodeKind::blockQuote;
    case CMARK_NODE_LIST:
        return cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? MarkdownNodeKind::orderedList
                                                                    : MarkdownNodeKind::unorderedList;
    case CMARK_NODE_ITEM:
        return MarkdownNodeKind::listItem;
    case CMARK_NODE_CODE_BLOCK:
        return MarkdownNodeKind::codeBlock;
    case CMARK_NODE_HTML_BLOCK:
        return MarkdownNodeKind::htmlBlock;
    case CMARK_NODE_PARAGRAPH:
        return MarkdownNodeKind::paragraph;
    case CMARK_NODE_HEADING:
        return MarkdownNodeKind::heading;
    case CMARK_NODE_THEMATIC_BREAK:
        return MarkdownNodeKind::thematicBreak;
    case CMARK_NODE_TEXT:
        return MarkdownNodeKind::text;
    case CMARK_NODE_SOFTBREAK:
        return MarkdownNodeKind::softBreak;
    case CMARK_NODE_LINEBREAK:
        return MarkdownNodeKind::lineBreak;
    case CMARK_NODE_CODE:
        return MarkdownNodeKind::inlineCode;
    case CMARK_NODE_HTML_INLINE:
        return MarkdownNodeKind::inlineHtml;
    case CMARK_NODE_EMPH:
        return MarkdownNodeKind::emphasis;
    case CMARK_NODE_STRONG:
        return MarkdownNodeKind::strong;
    case CMARK_NODE_LINK:
        return MarkdownNodeKind::link;
    case CMARK_NODE_IMAGE:
        return MarkdownNodeKind::image;
    default:
        break;
    }
    const char* name = cmark_node_get_type_string(node);
    if (std::strcmp(name, "table") == 0)
        return MarkdownNodeKind::table;
    if (std::strcmp(name, "table_row") == 0 || std::strcmp(name, "table_header") == 0)
        return MarkdownNodeKind::tableRow;
    if (std::strcmp(name, "table_cell") == 0)
        return MarkdownNodeKind::tableCell;
    if (std::strcmp(name, "strikethrough") == 0)
        return MarkdownNodeKind::strikethrough;
    return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE ? MarkdownNodeKind::otherInline
                                                                                        : MarkdownNodeKind::otherBlock;
}

bool holdsInlines(MarkdownNodeKind kind)
{
    return kind == MarkdownNodeKind::paragraph || kind == MarkdownNodeKind::heading
        || kind == MarkdownNodeKind::tableCell;
}

bool isInlineContainer(MarkdownNodeKind kind)
{
    switch (kind) {
    case MarkdownNodeKind::emphasis:
    case MarkdownNodeKind::strong:
    case MarkdownNodeKind::strikethrough:
    case MarkdownNodeKind::link:
    case MarkdownNodeKind::image:
    case MarkdownNodeKind::otherInline:
        return true;
    default:
        return false;
    }
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isSetextHeading(cmark_node* cnode)
{
    return cmark_node_get_type(cnode) == CMARK_NODE_HEADING && cnode->as.heading.setext;
}

// The content's lines as the parser kept them, without their line endings.
std::vector<std::string_view> keptLines(cmark_node* cnode)
{
    std::vector<std::string_view> lines;
    const std::string_view content(reinterpret_cast<const char*>(cnode->content.ptr), size_t(cnode->content.size));
    for (size_t start = 0; start < content.size();) {
        const size_t end = std::min(content.find('\n', start), content.size());
        std::string_view line = content.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The parsed text as lines of bytes.
class SourceLines {
public:
    SourceLines(const QByteArray& bytes, std::vector<int> textLineStarts)
        : m_bytes(bytes)
        , m_starts(lineFeedStarts(bytes))
        , m_textStarts(std::move(textLineStarts))
    {
    }

    // A position in the parser's lines as a position in the text's own lines.
    SourcePosition inText(SourcePosition position) const
    {
        if (m_textStarts.empty() || position.line <= 0)
            return position;
        const int byte = start(position.line) + position.column - 1;
        const auto it = std::upper_bound(m_textStarts.begin(), m_textStarts.end(), byte);
        const int line = int(it - m_textStarts.begin());
        return {line, byte - m_textStarts[line - 1] + 1};
    }

    int lineCount() const { return int(m_starts.size()); }
    // Byte offset of a 1-based line's start.
    int start(int line) const { return m_starts[std::clamp(line, 1, lineCount()) - 1]; }
    // Bytes of a line, its line feed included.
    int length(int line) const
    {
        if (line < 1 || line > lineCount())
            return 0;
        return (line < lineCount() ? m_starts[line] : int(m_bytes.size())) - m_starts[line - 1];
    }
    // Bytes of a line without its line ending.
    int textLength(int line) const
    {
        int length = this->length(line);
        const int lineStart = start(line);
        while (length > 0 && (at(lineStart + length - 1) == '\n' || at(lineStart + length - 1) == '\r'))
            --length;
        return length;
    }
    std::string_view text(int line) const
    {
        if (line < 1 || line > lineCount())
            return {};
        return {m_bytes.constData() + start(line), size_t(textLength(line))};
    }
    char at(int offset) const { return offset >= 0 && offset < m_bytes.size() ? m_bytes[offset] : '\0'; }

private:
    const QByteArray& m_bytes;
    std::vector<int> m_starts;
    std::vector<int> m_textStarts;
};

// Bytes before a line's content inside its containers: the quote markers of the enclosing
// block quotes (fewer on a lazy line) and the indentation.
int contentIndent(const SourceLines& source, int line, int quoteDepth)
{
    const int start = source.start(line);
    const int length = source.length(line);
    int i = 0;
    auto skipSpaces = [&] {
        while (i < length && isSpaceOrTab(source.at(start + i)))
            ++i;
    };
    for (int depth = 0; depth < quoteDepth; ++depth) {
        skipSpaces();
        if (i >= length || source.at(start + i) != '>')
            break;
        ++i;
    }
    skipSpaces();
    return i;
}

// The inline content of one paragraph, heading or table cell as the parser sees it: its lines
// joined, each from where its content begins (after container markers and indentation).
//
// The parser places inline nodes by an offset into that content and a line count that it keeps
// itself. It starts a new count ("frame") at each soft or spaced hard break and at line feeds
// inside code spans and inline HTML, but not after a backslash hard break or a line feed inside
// a link destination, and it measures columns of later lines as if every line began where the
// first one does. Replaying its frames gives back the content offset of every reported position.
class InlineContent {
public:
    // Starts over for another block, keeping the storage. The parser reports the content's start
    // as reportedColumn, which is firstColumn unless it measured from elsewhere. laterSkips gives,
    // by line from the first, where a later line's content begins when known (else -1).
    void reset(const SourceLines& source, int firstLine, int lastLine, int firstColumn, int quoteDepth,
        std::optional<int> reportedColumn = std::nullopt, const std::vector<int>& laterSkips = {})
    {
        m_source = &source;
        m_firstLine = firstLine;
        m_base = reportedColumn.value_or(firstColumn);
        m_lines.clear();
        m_length = 0;
        for (int line = firstLine; line <= std::max(firstLine, lastLine); ++line) {
            const size_t index = size_t(line - firstLine);
            const int skip = line == firstLine          ? firstColumn - 1
                : index < laterSkips.size() && laterSkips[index] >= 0 ? laterSkips[index]
                                                                        : contentIndent(source, line, quoteDepth);
            m_lines.push_back({line, skip, m_length});
            m_length += std::max(0, parsedLength(source, line) - skip);
        }
        m_frames.assign(1, 0);
        m_cursor = 0;
    }

    int length() const { return m_length; }
    // Content offset where a line's content begins.
    int lineStart(int line) const { return m_lines[std::clamp(line - m_firstLine, 0, int(m_lines.size()) - 1)].offset; }
    void advanceCursor(int offset) { m_cursor = std::max(m_cursor, offset); }

    // Link reference definitions at the start are taken out of the content, and the parser
    // places what follows as if it began at the first line. They always end with a line.
    void skipDefinitions(int length)
    {
        if (length <= 0)
            return;
        for (const Line& line : m_lines) {
            if (line.offset == length) {
                m_frames.front() = length;
                m_cursor = length;
                return;
            }
        }
    }

    // Content offset of a position as the parser reported it.
    int offsetOf(int line, int column) const
    {
        const int frame = std::clamp(line - m_firstLine, 0, int(m_frames.size()) - 1);
        return m_frames[frame] + column - m_base;
    }

    char at(int offset) const
    {
        if (offset < 0 || offset >= m_length)
            return '\0';
        const Line& line = lineAt(offset);
        const int byte = m_source->start(line.number) + line.skip + offset - line.offset;
        const char c = m_source->at(byte);
        return c == '\r' && m_source->at(byte + 1) == '\n' ? '\n' : c;
    }

    SourcePosition position(int offset, bool isEnd) const
    {
        const Line& line = lineAt(isEnd && offset > 0 ? offset - 1 : offset);
        return {line.number, line.skip + offset - line.offset + 1};
    }

    // A soft or hard break at the cursor: it ends the line the cursor is on.
    void breakLine(bool isHardBreak)
    {
        const int lineFeed = nextLineFeed(m_cursor);
        if (lineFeed < 0)
            return;
        int before = lineFeed - 1;
        if (at(before) == '\r')
            --before;
        const bool isBackslashBreak = isHardBreak && at(before) == '\\';
        if (!isBackslashBreak)
            m_frames.push_back(lineFeed + 1);
        m_cursor = lineFeed + 1;
    }

    // Text never crosses a line feed, though the parser reports an unmatched backtick run at
    // the end of a line as reaching past it.
    int lineContentEnd(int start, int end) const
    {
        const Line& line = lineAt(start);
        int lineEnd = &line == &m_lines.back() ? m_length : (&line + 1)->offset;
        if (end < lineEnd)
            return end;
        while (lineEnd > start && (at(lineEnd - 1) == '\n' || at(lineEnd - 1) == '\r'))
            --lineEnd;
        return std::min(end, lineEnd);
    }

    // Code spans and inline HTML: the parser counts the line feeds inside them.
    void countLineFeeds(int start, int end)
    {
        for (int i = start; i < end; ++i) {
            if (at(i) == '\n')
                m_frames.push_back(i + 1);
        }
    }

    // A link or image starts where its "[" (or "![") stands; the parser reports that column
    // but the line of its closing bracket.
    int linkStart(int line, int column, bool isImage) const
    {
        for (auto frame = firstFrameReaching(column); frame != m_frames.end(); ++frame) {
            const int offset = *frame + column - m_base;
            if (isImage ? at(offset) == '!' && at(offset + 1) == '[' : at(offset) == '[')
                return offset;
        }
        return offsetOf(line, column);
    }

    // The strikethrough extension reports the column of its closing tildes but the line of its
    // opening ones.
    int strikethroughEnd(int line, int column) const
    {
        for (auto frame = firstFrameReaching(column); frame != m_frames.end(); ++frame) {
            const int offset = *frame + column - m_base;
            if (at(offset) == '~')
                return offset;
        }
        return offsetOf(line, column);
    }

    // A code span's range from the offset just after its opening backticks.
    std::pair<int, int> codeSpan(int contentStart, int reportedEnd) const
    {
        int start = contentStart;
        while (at(start - 1) == '`')
            --start;
        const int run = contentStart - start;
        if (run == 0)
            return {contentStart, reportedEnd};
        for (int i = contentStart; i < m_length;) {
            if (at(i) != '`') {
                ++i;
                continue;
            }
            int j = i;
            while (at(j) == '`')
                ++j;
            if (j - i == run)
                return {start, j};
            i = j;
        }
        return {start, reportedEnd};
    }

private:
    struct Line {
        int number;
        int skip;
        int offset;
    };

    // The parser reads every line ending as one line feed.
    static int parsedLength(const SourceLines& source, int line)
    {
        const int length = source.length(line);
        const int end = source.start(line) + length;
        return length >= 2 && source.at(end - 1) == '\n' && source.at(end - 2) == '\r' ? length - 1 : length;
    }

    // The first frame in which a column lies at or after the cursor.
    std::vector<int>::const_iterator firstFrameReaching(int column) const
    {
        return std::lower_bound(m_frames.begin(), m_frames.end(), m_cursor - column + m_base);
    }

    const Line& lineAt(int offset) const
    {
        auto it = std::upper_bound(
            m_lines.begin(), m_lines.end(), offset, [](int value, const Line& line) { return value < line.offset; });
        return it == m_lines.begin() ? m_lines.front() : *(it - 1);
    }

    int nextLineFeed(int offset) const
    {
        for (int i = std::max(offset, 0); i < m_length; ++i) {
            const Line& line = lineAt(i);
            const int lineEnd = &line == &m_lines.back() ? m_length : (&line + 1)->offset;
            if (at(lineEnd - 1) == '\n')
                return lineEnd - 1;
            i = lineEnd - 1;
        }
        return -1;
    }

    const SourceLines* m_source = nullptr;
    int m_firstLine = 0;
    int m_base = 1;
    std::vector<Line> m_lines;
    int m_length = 0;
    std::vector<int> m_frames;
    int m_cursor = 0;
};

// Where a heading's text begins on its first line.
int headingContentColumn(const SourceLines& source, int line, int column)
{
    const int start = source.start(line);
    const int length = source.length(line);
    int i = column - 1;
    int hashes = 0;
    while (i < length && source.at(start + i) == '#') {
        ++i;
        ++hashes;
    }
    if (hashes == 0 || hashes > 6)
        return column;
    const char after = i < length ? source.at(start + i) : '\n';
    if (!isSpaceOrTab(after) && after != '\n' && after != '\r')
        return column;
    while (i < length && isSpaceOrTab(source.at(start + i)))
        ++i;
    return i + 1;
}

bool isAscii(const char* text, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

qsizetype nodeCount(cmark_node* document)
{
    qsizetype count = 0;
    cmark_iter* iter = cmark_iter_new(document);
    // A leaf is entered and never left.
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;)
        count += event == CMARK_EVENT_ENTER;
    cmark_iter_free(iter);
    return count;
}

} // namespace

class MarkdownTreeBuilder {
public:
    explicit MarkdownTreeBuilder(const ParserInput& input)
        : m_source(input.bytes, input.textLineStarts)
        , m_tree(std::make_shared<MarkdownTree>())
    {
    }

    MarkdownNode::Pointer build(cmark_node* document, qsizetype textBytes)
    {
        // One node for each of the parser's: a dense list has several for every few bytes, and
        // growing the vector on the way would hold the old and the new one at once.
        m_tree->nodes.reserve(nodeCount(document));
        m_tree->strings.reserve(textBytes);
        m_tree->nodes.emplace_back();
        std::vector<Frame> stack;
        stack.push_back(enter(document, 0, 0));
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (cmark_node* child = top.next) {
                top.next = cmark_node_next(child);
                const int slot = top.firstChild + top.childIndex;
                const int index = top.childIndex++;
                stack.push_back(enter(child, slot, index));
            } else {
                exit(top);
                stack.pop_back();
            }
        }
        m_tree->strings.squeeze();
        return m_tree->root();
    }

private:
    struct Frame {
        cmark_node* node;
        int slot;
        int firstChild;
        int childIndex;
        cmark_node* next;
        MarkdownNodeKind kind;
        int startOffset;
        int fixedEnd;
    };

    Frame enter(cmark_node* cnode, int slot, int index)
    {
        const MarkdownNodeKind kind = kindOf(cnode);
        MarkdownNode node;
        node.m_tree = m_tree.get();
        node.m_kind = kind;
        node.m_indexInParent = index;
        readAttributes(cnode, node);

        int startOffset = 0;
        int fixedEnd = -1;
        if (node.isBlock()) {
            setRange(node, blockRange(cnode, kind));
            if (kind == MarkdownNodeKind::blockQuote)
                ++m_quoteDepth;
            else if (kind == MarkdownNodeKind::table)
                m_table = tableContext(cnode);
            else if (kind == MarkdownNodeKind::tableRow) {
                m_inHeaderRow = node.isHeaderRow();
                if (m_inHeaderRow && m_table.startLine > 0 && m_table.startLine < m_table.headerLine)
                    setRange(node, headerRowRange());
                else if (!m_inHeaderRow)
                    setRange(node, bodyRowRange(cnode));
            }
            if (holdsInlines(kind))
                beginInlines(cnode, node);
        } else if (m_inInlines) {
            std::tie(startOffset, fixedEnd) = enterInline(cnode, node);
        }

        int childCount = 0;
        for (cmark_node* child = cmark_node_first_child(cnode); child; child = cmark_node_next(child))
            ++childCount;
        node.m_firstChild = int(m_tree->nodes.size());
        node.m_childCount = childCount;
        m_tree->nodes[slot] = node;
        m_tree->nodes.resize(m_tree->nodes.size() + childCount);
        return {cnode, slot, node.m_firstChild, 0, cmark_node_first_child(cnode), kind, startOffset, fixedEnd};
    }

    void exit(const Frame& frame)
    {
        if (frame.kind == MarkdownNodeKind::blockQuote)
            --m_quoteDepth;
        else if (holdsInlines(frame.kind))
            m_inInlines = false;
        else if (isInlineContainer(frame.kind) && m_inInlines) {
            const int line = cmark_node_get_end_line(frame.node);
            const int column = cmark_node_get_end_column(frame.node);
            const int end = frame.fixedEnd >= 0                 ? frame.fixedEnd
                : frame.kind == MarkdownNodeKind::strikethrough ? m_inline.strikethroughEnd(line, column) + 1
                                                                : m_inline.offsetOf(line, column) + 1;
            setInlineRange(m_tree->nodes[frame.slot], frame.startOffset, end);
            m_inline.advanceCursor(end);
        }
    }

    void beginInlines(cmark_node* cnode, MarkdownNode& node)
    {
        const MarkdownNodeKind kind = node.m_kind;
        const int line = cmark_node_get_start_line(cnode);
        int column = cmark_node_get_start_column(cnode);
        if (line <= 0 || column <= 0)
            return;
        if (kind == MarkdownNodeKind::tableCell) {
            int start = 0;
            if (m_inHeaderRow && m_table.startLine > 0) {
                m_inline.reset(m_source, m_table.startLine, m_table.headerLine, m_table.startColumn, m_quoteDepth);
                // A header row without a leading pipe has its first cell reported at the table's start.
                start = m_inline.lineStart(m_table.headerLine);
            } else {
                // The parser places a body row's cells from the table's first column, with the row's
                // own indentation taken out.
                m_inline.reset(m_source, line, line, contentIndent(m_source, line, m_quoteDepth) + 1, m_quoteDepth,
                    m_table.startColumn);
            }
            m_inInlines = true;
            const int end = m_inline.offsetOf(cmark_node_get_end_line(cnode), cmark_node_get_end_column(cnode));
            node.m_flags &= ~MarkdownNode::hasRangeFlag;
            setInlineRange(node, std::max(start, m_inline.offsetOf(line, column)), end + 1);
            return;
        }
        if (kind == MarkdownNodeKind::heading)
            column = headingContentColumn(m_source, line, column);
        const int lastLine = isSetextHeading(cnode) ? setextUnderline(cnode) - 1 : cmark_node_get_end_line(cnode);
        m_inline.reset(m_source, line, lastLine, column, m_quoteDepth, std::nullopt, parsedSkips(cnode, line, lastLine));
        m_inInlines = true;
        if (m_inline.at(0) == '[') {
            // The parser's copy of the content always ends with a line feed.
            const int length = m_inline.length() + (m_inline.at(m_inline.length() - 1) == '\n' ? 0 : 1);
            m_inline.skipDefinitions(length - cnode->content.size);
        }
    }

    // Places an inline node; gives the start offset of a container, whose end comes at its exit,
    // and that end when it is known now (else -1).
    std::pair<int, int> enterInline(cmark_node* cnode, MarkdownNode& node)
    {
        InlineContent& content = m_inline;
        const int startLine = cmark_node_get_start_line(cnode);
        const int startColumn = cmark_node_get_start_column(cnode);
        const int endLine = cmark_node_get_end_line(cnode);
        const int endColumn = cmark_node_get_end_column(cnode);
        switch (node.m_kind) {
        case MarkdownNodeKind::softBreak:
        case MarkdownNodeKind::lineBreak:
            content.breakLine(node.m_kind == MarkdownNodeKind::lineBreak);
            return {};
        case MarkdownNodeKind::link:
        case MarkdownNodeKind::image:
            if (startLine <= 0)
                return {};
            if (node.m_kind == MarkdownNodeKind::link) {
                if (const auto range = autolinkRange(cnode))
                    return *range;
            }
            return {content.linkStart(startLine, startColumn, node.m_kind == MarkdownNodeKind::image), -1};
        case MarkdownNodeKind::inlineCode: {
            if (startLine <= 0)
                return {};
            const auto [start, end]
                = content.codeSpan(content.offsetOf(startLine, startColumn), content.offsetOf(endLine, endColumn) + 1);
            setInlineRange(node, start, end);
            content.countLineFeeds(start, end);
            content.advanceCursor(end);
            return {};
        }
        case MarkdownNodeKind::inlineHtml: {
            if (startLine <= 0)
                return {};
            const int start = content.offsetOf(startLine, startColumn);
            const int end = start + std::max(cnode->as.literal.len, 0);
            setInlineRange(node, start, end);
            content.countLineFeeds(start, end);
            content.advanceCursor(end);
            return {};
        }
        default:
            break;
        }
        if (startLine <= 0)
            return {};
        const int start = content.offsetOf(startLine, startColumn);
        if (isInlineContainer(node.m_kind))
            return {start, -1};
        int end = content.offsetOf(endLine, endColumn) + 1;
        if (node.m_kind == MarkdownNodeKind::text)
            end = trimmedTextEnd(cnode, start, content.lineContentEnd(start, end));
        setInlineRange(node, start, end);
        content.advanceCursor(end);
        return {};
    }

    // The parser places autolinks erratically but their text exactly: the link is that text
    // between "<" and ">", which autolinks take literally.
    std::optional<std::pair<int, int>> autolinkRange(cmark_node* link) const
    {
        cmark_node* text = cmark_node_first_child(link);
        if (!text || cmark_node_next(text) || cmark_node_get_type(text) != CMARK_NODE_TEXT
            || cmark_node_get_start_line(text) <= 0)
            return std::nullopt;
        const int start = m_inline.offsetOf(cmark_node_get_start_line(text), cmark_node_get_start_column(text));
        const int end = start + text->as.literal.len;
        if (m_inline.at(start - 1) != '<' || m_inline.at(end) != '>')
            return std::nullopt;
        return std::pair{start - 1, end + 1};
    }

    // Text before a hard break is reported with the spaces that make the break.
    int trimmedTextEnd(cmark_node* cnode, int start, int end) const
    {
        const cmark_chunk& literal = cnode->as.literal;
        if (literal.len > 0 && isSpaceOrTab(char(literal.data[literal.len - 1])))
            return end;
        while (end > start && isSpaceOrTab(m_inline.at(end - 1)))
            --end;
        return end;
    }

    void setInlineRange(MarkdownNode& node, int start, int end)
    {
        if (end <= start || start < 0)
            return;
        setRange(node, SourceRange{m_inline.position(start, false), m_inline.position(end, true)});
    }

    void setRange(MarkdownNode& node, std::optional<SourceRange> range) const
    {
        if (!range || range->start.line <= 0 || !(range->start < range->end))
            return;
        node.m_range = {m_source.inText(range->start), m_source.inText(range->end)};
        node.m_flags |= MarkdownNode::hasRangeFlag;
    }

    std::optional<SourceRange> blockRange(cmark_node* cnode, MarkdownNodeKind kind) const
    {
        const SourcePosition start{cmark_node_get_start_line(cnode), cmark_node_get_start_column(cnode)};
        if (start.line <= 0 || start.column <= 0)
            return std::nullopt;
        if (kind == MarkdownNodeKind::htmlBlock)
            return SourceRange{start, htmlBlockEnd(cnode, start.line)};
        if (isSetextHeading(cnode)) {
            const int underline = setextUnderline(cnode);
            return SourceRange{start, {underline, m_source.textLength(underline) + 1}};
        }
        return SourceRange{start, {cmark_node_get_end_line(cnode), cmark_node_get_end_column(cnode) + 1}};
    }

    // The parser often reports an HTML block's end as 0:0 or before its start; its text holds
    // every line it covers, to the end of the last one.
    SourcePosition htmlBlockEnd(cmark_node* cnode, int startLine) const
    {
        const char* literal = reinterpret_cast<const char*>(cnode->as.literal.data);
        const size_t length = size_t(std::max(cnode->as.literal.len, 0));
        int lines = length > 0 ? int(std::count(literal, literal + length, '\n')) : 0;
        if (length > 0 && literal[length - 1] != '\n')
            ++lines;
        const int lastLine = std::min(startLine + std::max(lines, 1) - 1, m_source.lineCount());
        return {lastLine, m_source.textLength(lastLine) + 1};
    }

    void readAttributes(cmark_node* cnode, MarkdownNode& node)
    {
        switch (node.m_kind) {
        case MarkdownNodeKind::text:
        case MarkdownNodeKind::inlineCode:
        case MarkdownNodeKind::inlineHtml:
        case MarkdownNodeKind::htmlBlock:
            node.m_literal = addString(cnode->as.literal);
            break;
        case MarkdownNodeKind::codeBlock:
            node.m_literal = addString(cnode->as.code.literal);
            node.m_second = addString(cnode->as.code.info);
            if (cnode->as.code.fenced)
                node.m_flags |= MarkdownNode::fencedFlag;
            break;
        case MarkdownNodeKind::heading:
            node.m_number = cmark_node_get_heading_level(cnode);
            break;
        case MarkdownNodeKind::orderedList:
            node.m_number = cmark_node_get_list_start(cnode);
            [[fallthrough]];
        case MarkdownNodeKind::unorderedList:
            if (cmark_node_get_list_tight(cnode))
                node.m_flags |= MarkdownNode::tightFlag;
            break;
        case MarkdownNodeKind::listItem:
            if (std::strcmp(cmark_node_get_type_string(cnode), "tasklist") == 0) {
                node.m_flags |= MarkdownNode::taskFlag;
                if (cmark_gfm_extensions_get_tasklist_item_checked(cnode))
                    node.m_flags |= MarkdownNode::checkedFlag;
            }
            break;
        case MarkdownNodeKind::link:
        case MarkdownNodeKind::image:
            node.m_second = addString(cnode->as.link.url);
            node.m_third = addString(cnode->as.link.title);
            break;
        case MarkdownNodeKind::table:
            node.m_table = addTable(cnode);
            break;
        case MarkdownNodeKind::tableRow:
            if (cmark_gfm_extensions_get_table_row_is_header(cnode))
                node.m_flags |= MarkdownNode::headerRowFlag;
            break;
        default:
            break;
        }
    }

    MarkdownNode::Slice addString(const cmark_chunk& chunk)
    {
        if (chunk.len <= 0)
            return {};
        const char* text = reinterpret_cast<const char*>(chunk.data);
        const size_t length = size_t(chunk.len);
        const int offset = int(m_tree->strings.size());
        if (isAscii(text, length))
            m_tree->strings.append(QLatin1StringView(text, qsizetype(length)));
        else
            m_tree->strings.append(QString::fromUtf8(text, qsizetype(length)));
        return {offset, int(m_tree->strings.size()) - offset};
    }

    int addTable(cmark_node* table)
    {
        MarkdownTree::Table info;
        const int columns = cmark_gfm_extensions_get_table_columns(table);
        const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
        for (int column = 0; column < columns; ++column) {
            switch (alignments ? alignments[column] : 0) {
            case 'l':
                info.alignments.push_back(TableAlignment::left);
                break;
            case 'c':
                info.alignments.push_back(TableAlignment::center);
                break;
            case 'r':
                info.alignments.push_back(TableAlignment::right);
                break;
            default:
                info.alignments.push_back(TableAlignment::none);
            }
        }
        info.spans = cellSpans(table);
        m_tree->tables.push_back(std::move(info));
        return int(m_tree->tables.size()) - 1;
    }

    // An empty cell widens the cell to its left; a body cell holding only "^" joins the cell
    // above it. Spans stay rectangular: a cell joins only a single-column cell, and widens only a
    // cell of its own row. Cells the parser added to fill a short row are never empty cells.
    static std::vector<std::vector<TableCellSpan>> cellSpans(cmark_node* table)
    {
        struct Origin {
            int row = -1;
            int cell = -1;
        };
        std::vector<std::vector<TableCellSpan>> spans;
        std::vector<std::vector<Origin>> origins;
        std::vector<bool> headers;
        for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
            const int r = int(spans.size());
            spans.emplace_back();
            origins.emplace_back();
            headers.push_back(cmark_gfm_extensions_get_table_row_is_header(row));
            auto originOf = [&](int atRow, int atCell) {
                const Origin o = origins[atRow][atCell];
                return o.row < 0 ? Origin{atRow, atCell} : o;
            };
            int c = 0;
            for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell), ++c) {
                spans[r].push_back({});
                origins[r].push_back({});
                cmark_node* only = cmark_node_first_child(cell);
                const bool written = cmark_node_get_start_column(cell) > 0;
                const bool empty = written && !only;
                const char* literal = only && !cmark_node_next(only) && cmark_node_get_type(only) == CMARK_NODE_TEXT
                    ? cmark_node_get_literal(only)
                    : nullptr;
                const bool caret = literal && std::strcmp(literal, "^") == 0;
                if (caret && r > 0 && !headers[r] && !headers[r - 1] && c < int(spans[r - 1].size())) {
                    const Origin above = originOf(r - 1, c);
                    TableCellSpan& target = spans[above.row][above.cell];
                    if (above.cell == c && target.columnSpan == 1) {
                        target.rowSpan = r - above.row + 1;
                        spans[r][c] = {0, 0};
                        origins[r][c] = above;
                        continue;
                    }
                }
                if (empty && c > 0) {
                    const Origin left = originOf(r, c - 1);
                    if (left.row == r) {
                        spans[r][left.cell].columnSpan = c - left.cell + 1;
                        spans[r][c] = {0, 0};
                        origins[r][c] = left;
                    }
                }
            }
        }
        return spans;
    }

    // A table takes in the paragraph lines right above its header row, and the parser places the
    // header row and its cells as if they followed on from the table's first line.
    struct TableContext {
        int startLine = 0;
        int startColumn = 0;
        int headerLine = 0;
    };

    static TableContext tableContext(cmark_node* table)
    {
        int bodyRows = 0;
        for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row))
            bodyRows += !cmark_gfm_extensions_get_table_row_is_header(row);
        return {cmark_node_get_start_line(table), cmark_node_get_start_column(table),
            cmark_node_get_end_line(table) - bodyRows - 1};
    }

    SourceRange headerRowRange() const
    {
        const int line = m_table.headerLine;
        return {{line, contentIndent(m_source, line, m_quoteDepth) + 1}, {line, m_source.textLength(line) + 1}};
    }

    // Where each later content line begins, found from the lines as the parser kept them (the
    // content's lines are the ends of the block's last lines): a lazy continuation line keeps the
    // indentation that other lines lose. -1 where a kept line is not the end of its source line,
    // as when the parser widened a tab.
    std::vector<int> parsedSkips(cmark_node* cnode, int firstLine, int lastContentLine) const
    {
        std::vector<int> skips;
        if (lastContentLine <= firstLine)
            return skips;
        const std::vector<std::string_view> kept = keptLines(cnode);
        skips.assign(size_t(lastContentLine - firstLine + 1), -1);
        const int firstKept = lastContentLine - int(kept.size()) + 1;
        for (size_t i = 0; i < kept.size(); ++i) {
            const int line = firstKept + int(i);
            const std::string_view source = m_source.text(line);
            if (line > firstLine && source.ends_with(kept[i]))
                skips[size_t(line - firstLine)] = int(source.size() - kept[i].size());
        }
        return skips;
    }

    // The parser ends a setext heading on the line that closed it, the one after its underline,
    // unless the heading was still open at the end of the text. The underline is the line after
    // the content's last kept line.
    int setextUnderline(cmark_node* cnode) const
    {
        const int first = cmark_node_get_start_line(cnode);
        const int reported = cmark_node_get_end_line(cnode);
        const std::vector<std::string_view> kept = keptLines(cnode);
        const auto fits = [&](int underline) {
            return underline > first && underline - int(kept.size()) >= first && looksLikeUnderline(underline)
                && (kept.empty() || m_source.text(underline - 1).ends_with(kept.back()));
        };
        if (fits(reported - 1))
            return reported - 1;
        if (fits(reported))
            return reported;
        return reported - 1 > first && looksLikeUnderline(reported - 1) ? reported - 1 : reported;
    }

    bool looksLikeUnderline(int line) const
    {
        const std::string_view text = m_source.text(line);
        const size_t first = text.find_first_not_of(" \t>");
        const size_t last = text.find_last_not_of(" \t");
        if (first == std::string_view::npos || (text[first] != '-' && text[first] != '='))
            return false;
        return text.substr(first, last - first + 1).find_first_not_of(text[first]) == std::string_view::npos;
    }

    // The parser starts a row inside a quote after the marker's optional space, even when the
    // row's content takes that column.
    std::optional<SourceRange> bodyRowRange(cmark_node* row) const
    {
        auto range = blockRange(row, MarkdownNodeKind::tableRow);
        if (range)
            range->start.column
                = std::min(range->start.column, contentIndent(m_source, range->start.line, m_quoteDepth) + 1);
        return range;
    }

    SourceLines m_source;
    std::shared_ptr<MarkdownTree> m_tree;
    TableContext m_table;
    bool m_inHeaderRow = false;
    InlineContent m_inline;
    bool m_inInlines = false;
    int m_quoteDepth = 0;
};

namespace {

cmark_parser* newParser(cmark_mem* mem)
{
    const Extensions& found = extensions();
    cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART, mem);
    cmark_parser_attach_syntax_extension(parser, found.table);
    cmark_parser_attach_syntax_extension(parser, found.strikethrough);
    cmark_parser_attach_syntax_extension(parser, found.tasklist);
    return parser;
}

// A parse of a few blocks takes its memory from an arena; a long text's, whose arena would hold
// every byte the parser ever took at once, from the allocator.
cmark_mem* memoryFor(const ParserInput& input, std::optional<ParseArena>& arena)
{
    constexpr qsizetype arenaBytes = 64 * 1024;
    if (input.bytes.size() > arenaBytes)
        return cmark_get_default_mem_allocator();
    return arena.emplace().mem();
}

MarkdownNode::Pointer finishTree(const ParserInput& input, cmark_parser* parser, cmark_node* document)
{
    MarkdownNode::Pointer root = MarkdownTreeBuilder(input).build(document, input.bytes.size());
    cmark_node_free(document);
    cmark_parser_free(parser);
    return root;
}

// The parser keeps the link reference definitions it reads in a map of its own and frees that map
// before it hands back the document. Definitions known from elsewhere go into the map before the
// text; a syntax extension whose post-processing runs while the map still lives reads back what
// the text added. The parser takes definitions out of a paragraph when it closes that paragraph,
// so feeding the text a line at a time and watching the map grow tells where each was read.
class DefinitionReader {
public:
    DefinitionReader(QStringView text, const QByteArray& bytes, std::vector<LinkDefinition>& found)
        : m_text(text)
        , m_bytes(bytes)
        , m_found(found)
    {
    }

    void addKnown(cmark_parser* parser, std::span<const LinkDefinition> known)
    {
        cmark_map* map = parser->refmap;
        for (const LinkDefinition& definition : known) {
            auto* reference = static_cast<cmark_reference*>(map->mem->calloc(1, sizeof(cmark_reference)));
            reference->entry.label = copy(map->mem, definition.label.toUtf8()).data;
            reference->url = copy(map->mem, definition.destination.toUtf8());
            reference->title = copy(map->mem, definition.title.toUtf8());
            reference->entry.age = map->size++;
            reference->entry.next = map->refs;
            map->refs = &reference->entry;
        }
        m_knownCount = map->size;
    }

    cmark_node* parse(cmark_parser* parser)
    {
        cmark_parser_attach_syntax_extension(parser, extension());
        if (m_text.contains(u"]:"))
            feedByLine(parser);
        else
            cmark_parser_feed(parser, m_bytes.constData(), size_t(m_bytes.size()));
        t_reader = this;
        cmark_node* document = cmark_parser_finish(parser);
        t_reader = nullptr;
        return document;
    }

private:
    // The map had grown to `size` entries after the parser read the line `readLine`, closing the
    // paragraph that began on `paragraphLine` (0 when unknown).
    struct Growth {
        unsigned size;
        int paragraphLine;
        int readLine;
    };

    static cmark_chunk copy(cmark_mem* mem, const QByteArray& bytes)
    {
        auto* data = static_cast<unsigned char*>(mem->calloc(size_t(bytes.size()) + 1, 1));
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        return {data, bufsize_t(bytes.size()), 1};
    }

    static cmark_syntax_extension* extension()
    {
        static cmark_syntax_extension* const made = [] {
            cmark_syntax_extension* made = cmark_syntax_extension_new("brellonwick-definitions");
            cmark_syntax_extension_set_postprocess_func(made, &DefinitionReader::readMap);
            return made;
        }();
        return made;
    }

    static cmark_node* readMap(cmark_syntax_extension*, cmark_parser* parser, cmark_node*)
    {
        if (t_reader)
            t_reader->read(parser->refmap);
        return nullptr;
    }

    void feedByLine(cmark_parser* parser)
    {
        const std::vector<int> starts = lineFeedStarts(m_bytes);
        unsigned size = parser->refmap->size;
        for (size_t line = 0; line < starts.size(); ++line) {
            const int end = line + 1 < starts.size() ? starts[line + 1] : int(m_bytes.size());
            cmark_parser_feed(parser, m_bytes.constData() + starts[line], size_t(end - starts[line]));
            if (parser->refmap->size > size) {
                size = parser->refmap->size;
                m_growth.push_back({size, m_paragraphLine, int(line) + 1});
            }
            cmark_node* open = parser->current;
            m_paragraphLine
                = open && cmark_node_get_type(open) == CMARK_NODE_PARAGRAPH ? cmark_node_get_start_line(open) : 0;
        }
    }

    void read(const cmark_map* map)
    {
        std::vector<const cmark_reference*> read;
        for (const cmark_map_entry* entry = map->refs; entry; entry = entry->next) {
            if (entry->age >= m_knownCount)
                read.push_back(reinterpret_cast<const cmark_reference*>(entry));
        }
        if (read.empty())
            return;
        std::sort(read.begin(), read.end(),
            [](const cmark_reference* a, const cmark_reference* b) { return a->entry.age < b->entry.age; });
        const std::vector<qsizetype> lineStarts = textLineStarts();
        const auto lineStart
            = [&](int line) { return lineStarts[size_t(std::clamp<int>(line, 1, int(lineStarts.size())) - 1)]; };
        for (const cmark_reference* reference : read) {
            const auto growth = std::find_if(
                m_growth.begin(), m_growth.end(), [&](const Growth& g) { return g.size > reference->entry.age; });
            // Read when the parser closed what was still open at the end of the text.
            const int paragraphLine = growth != m_growth.end() ? growth->paragraphLine
                : m_paragraphLine != 0                         ? m_paragraphLine
                                                               : int(lineStarts.size());
            const qsizetype start = lineStart(paragraphLine);
            const qsizetype end = growth != m_growth.end() ? lineStart(growth->readLine) : m_text.size();
            m_found.push_back({string(reference->entry.label, -1), string(reference->url.data, reference->url.len),
                string(reference->title.data, reference->title.len), {start, end - start}});
        }
    }

    static QString string(const unsigned char* data, qsizetype length)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(data), length);
    }

    // Where the parser's lines begin in the text: after each line feed and each lone carriage return.
    std::vector<qsizetype> textLineStarts() const
    {
        std::vector<qsizetype> starts{0};
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (c == u'\n' || (c == u'\r' && (i + 1 == m_text.size() || m_text[i + 1] != u'\n')))
                starts.push_back(i + 1);
        }
        return starts;
    }

    static thread_local DefinitionReader* t_reader;

    QStringView m_text;
    const QByteArray& m_bytes;
    std::vector<LinkDefinition>& m_found;
    unsigned m_knownCount = 0;
    std::vector<Growth> m_growth;
    int m_paragraphLine = 0;
};

thread_local DefinitionReader* DefinitionReader::t_reader = nullptr;

} // namespace

namespace MarkdownParser {

MarkdownNode::Pointer parse(QStringView text)
{
    const ParserInput input = parserInput(text);
    std::optional<ParseArena> arena;
    cmark_parser* parser = newParser(memoryFor(input, arena));
    cmark_parser_feed(parser, input.bytes.constData(), size_t(input.bytes.size()));
    return finishTree(input, parser, cmark_parser_finish(parser));
}

MarkdownNode::Pointer parse(QStringView text, std::span<const LinkDefinition> known, std::vector<LinkDefinition>& found)
{
    const ParserInput input = parserInput(text);
    std::optional<ParseArena> arena;
    cmark_parser* parser = newParser(memoryFor(input, arena));
    DefinitionReader reader(text, input.bytes, found);
    reader.addKnown(parser, known);
    return finishTree(input, parser, reader.parse(parser));
}

QString referenceLabel(QStringView bracketed)
{
    const QByteArray bytes = bracketed.toUtf8();
    cmark_strbuf label;
    cmark_strbuf_init(cmark_get_default_mem_allocator(), &label, bufsize_t(bytes.size()));
    cmark_utf8proc_case_fold(&label, reinterpret_cast<const uint8_t*>(bytes.constData()), bufsize_t(bytes.size()));
    cmark_strbuf_trim(&label);
    cmark_strbuf_normalize_whitespace(&label);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(label.ptr), label.size);
    cmark_strbuf_free(&label);
    return result;
}

} // namespace MarkdownParser
} // namespace bw
