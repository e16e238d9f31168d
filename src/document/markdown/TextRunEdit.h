#pragma once

#include "document/markdown/BlockRange.h"
#include "document/markdown/LineIndex.h"
#include "text/TextChange.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace bw {

// Words, spaces and the punctuation of prose typed or taken away inside one run of a long
// paragraph's plain text, apart from every mark that could read them: each node stays what it was, so the
// paragraph is updated by moving its nodes instead of being parsed again, which for a text of
// lines joined by single line breaks would mean parsing most of the document on every key. The
// same holds for the paragraph of an item in a long list, whose items would all be parsed again,
// and for a cell of a long table, whose rows would.
struct TextRunEdit {
    // Shorter paragraphs are parsed again, which costs little.
    static constexpr qsizetype minimumLength = 4096;

    // The paragraph, list or table as the change leaves it; none when the change might do more
    // than lengthen or shorten one run of a paragraph's or a cell's text, away from the cell's
    // edges. newIndex indexes the new text.
    static std::optional<BlockRange> edited(const BlockRange& paragraph, const QString& newText,
        const TextChange& change, const QString& replaced, const LineIndex& newIndex);
    // Whether blocks of the kind are taken: paragraphs, lists and tables.
    static bool holdsTextRuns(BlockKind kind);

private:
    // Where the text node holding the change lies and how its bytes move.
    struct Place {
        const MarkdownNode* text = nullptr;
        // The change's first byte and the first byte after what it replaced, on the node's line.
        SourcePosition start;
        SourcePosition oldEnd;
        int byteShift = 0;
        // The column the text node ends at after the change.
        int newTextEnd = 0;
    };

    // Inert characters only: letters, digits, spaces, the punctuation of prose.
    static bool isPlain(QStringView characters);
    // Whether the text around the changed characters of the new text leaves them nothing to pair
    // with or turn into: the line gets no hard break, the neighbours are inert too, and neither
    // the word nor a bracket around them starts an entity, an address or a label.
    static bool isApartFromMarks(const QString& text, TextRange paragraph, TextRange line, TextRange changed,
        const QString& replaced, bool atLineEnd);
    // Whether the line stays a paragraph's line: its text, from contentStart, opens with a letter
    // before the change, and it holds no pipe, tab or carriage return.
    static bool staysProseLine(const QString& text, TextRange line, qsizetype contentStart, qsizetype start);
    // Whether the line stays the table row it was: it opens with a pipe and holds no tab or
    // carriage return.
    static bool staysTableRow(const QString& text, TextRange line);
    // A tree of its own for the paragraph, its text node's literal the new one and every position
    // on the change's line from its old end on moved by the change's bytes.
    static MarkdownNode::Pointer copied(
        const MarkdownNode& paragraph, qsizetype length, const Place& place, QStringView literal);
    // A copy of the nodes under the paragraph as a tree of its own, and the index there of the text
    // node's copy.
    static std::shared_ptr<MarkdownTree> subtreeOf(
        const MarkdownNode& paragraph, const MarkdownNode* text, size_t& textIndex);
};

} // namespace bw
