#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace bw {

struct MarkdownTree;

// A parser position: 1-based line, 1-based column counted in UTF-8 bytes.
struct SourcePosition {
    int line = 0;
    int column = 0;

    friend constexpr auto operator<=>(const SourcePosition&, const SourcePosition&) = default;
};

// From start to end, the end exclusive.
struct SourceRange {
    SourcePosition start;
    SourcePosition end;

    friend constexpr bool operator==(const SourceRange&, const SourceRange&) = default;
};

enum class MarkdownNodeKind : std::uint8_t {
    document,
    blockQuote,
    unorderedList,
    orderedList,
    listItem,
    codeBlock,
    htmlBlock,
    paragraph,
    heading,
    thematicBreak,
    table,
    tableRow,
    tableCell,
    otherBlock,
    text,
    softBreak,
    lineBreak,
    inlineCode,
    inlineHtml,
    emphasis,
    strong,
    strikethrough,
    link,
    image,
    otherInline,
};

enum class TableAlignment : std::uint8_t { none, left, center, right };

// How far a table cell reaches. A cell covered by another one (an empty cell widened into by its
// left neighbour, or a "^" cell joined to the one above) has both spans 0.
struct TableCellSpan {
    int rowSpan = 1;
    int columnSpan = 1;

    bool isCovered() const { return rowSpan == 0; }
    friend constexpr bool operator==(const TableCellSpan&, const TableCellSpan&) = default;
};

// One node of an immutable Markdown tree. Nodes live in the tree that made them; hold a
// MarkdownNode::Pointer to keep the whole tree alive, and plain references below it.
class MarkdownNode {
public:
    using Pointer = std::shared_ptr<const MarkdownNode>;

    MarkdownNodeKind kind() const { return m_kind; }
    bool isBlock() const { return m_kind <= MarkdownNodeKind::otherBlock; }

    std::span<const MarkdownNode> children() const;
    qsizetype childCount() const { return m_childCount; }
    const MarkdownNode& child(qsizetype index) const { return children()[index]; }
    qsizetype indexInParent() const { return m_indexInParent; }
    // A pointer to a child that shares ownership of the whole tree.
    Pointer sharedChild(qsizetype index) const;

    std::optional<SourceRange> sourceRange() const;

    // Text, inline code, code block, HTML block and inline HTML: their text.
    QStringView literal() const;
    // Link and image: the destination; fenced code block: the info string.
    QStringView destination() const { return string(m_second); }
    QStringView info() const { return string(m_second); }
    QStringView title() const { return string(m_third); }
    // The first word of a code block's info string.
    QStringView language() const;

    int headingLevel() const { return m_kind == MarkdownNodeKind::heading ? m_number : 0; }
    int listStart() const { return m_kind == MarkdownNodeKind::orderedList ? m_number : 0; }
    bool isTight() const { return m_flags & tightFlag; }
    bool isFenced() const { return m_flags & fencedFlag; }
    bool isHeaderRow() const { return m_flags & headerRowFlag; }
    // List items with a task box.
    std::optional<bool> taskChecked() const;

    // Tables: one alignment per column, and the reach of the cell at (row, cell) as the rows and
    // cells stand in the tree ({1, 1} outside the table).
    std::span<const TableAlignment> columnAlignments() const;
    TableCellSpan cellSpan(qsizetype row, qsizetype cell) const;

    // The text of all descendants (an image's alt text); breaks give a space.
    QString plainText() const;

    // A code block with no source range, standing for text the parser did not see.
    static Pointer makeCodeBlock(const QString& language, const QString& code);

private:
    friend class MarkdownTreeBuilder;
    friend struct TextRunEdit;

    struct Slice {
        std::int32_t offset = 0;
        std::int32_t length = 0;
    };

    enum Flag : std::uint8_t {
        hasRangeFlag = 1,
        tightFlag = 2,
        fencedFlag = 4,
        headerRowFlag = 8,
        taskFlag = 16,
        checkedFlag = 32,
    };

    QStringView string(Slice slice) const;

    const MarkdownTree* m_tree = nullptr;
    SourceRange m_range;
    Slice m_literal;
    Slice m_second;
    Slice m_third;
    std::int32_t m_firstChild = 0;
    std::int32_t m_childCount = 0;
    std::int32_t m_indexInParent = 0;
    std::int32_t m_number = 0;
    std::int32_t m_table = -1;
    MarkdownNodeKind m_kind = MarkdownNodeKind::document;
    std::uint8_t m_flags = 0;
};

} // namespace bw
