#pragma once

#include "document/markdown/BlockList.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/LinkDefinition.h"
#include "document/screenplay/Screenplay.h"
#include "text/TextBeforeChange.h"
#include "text/TextChange.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace bw {

// The parsed model of one document's text: its top-level Markdown blocks, or for a Fountain
// document its screenplay. A value: copies share one immutable state, and an update returns a
// new document that shares the nodes of the blocks it did not reparse.
class MarkdownDocument {
public:
    explicit MarkdownDocument(const QString& text = QString(), bool screenplay = false);

    // Every document parsed or updated is a revision of its own, later ones numbered higher:
    // copies share it, and no two documents of a run do.
    quint64 revision() const { return m_state->revision; }
    // The revision this document was updated from, and the change that made it; 0 and no change
    // for a document parsed from its text.
    quint64 updatedFrom() const { return m_state->updatedFrom; }
    const TextChange& change() const { return m_state->change; }
    // The text this document was updated from, read through this one's text and the characters
    // the change replaced; only for a document made by updated().
    TextBeforeChange textBefore() const { return {text(), change(), m_state->replaced}; }

    const QString& text() const { return m_state->text; }
    const BlockList& blockRanges() const { return m_state->blockRanges; }
    const LineIndex& lineIndex() const { return m_state->lineIndex; }
    // Headings among the top-level blocks, counted without walking them; none for a screenplay.
    size_t headingCount() const { return m_state->headingCount; }
    // The link reference definitions the parser read, in text order; none for a screenplay.
    const std::vector<LinkDefinition>& definitions() const { return m_state->definitions; }
    // Present exactly for a Fountain document.
    const std::optional<Screenplay>& screenplay() const { return m_state->screenplay; }
    // Whether the change that made this document only lengthened or shortened one run of a
    // paragraph's plain text: every node stayed what it was, moved with the text.
    bool editedTextRunOnly() const { return m_state->editedTextRunOnly; }

    // The document of the new text, which differs from this one only inside the change; only the
    // changed blank-line-delimited region is parsed again when that is safe.
    MarkdownDocument updated(const QString& newText, const TextChange& change) const;
    // The same, given the characters of this document's text that the change replaced: this
    // document's text is not read, so it may have been let go of.
    MarkdownDocument updated(const QString& newText, const TextChange& change, const QString& replaced) const;

    // Lets go of the text, the line index's hold on it too, when no copy of this document or its
    // line index is held anywhere else: the one other holder of the string may then change it in
    // place. Afterwards the text reads empty and only updated() with the replaced characters is
    // of use. A document shared with copies keeps its text.
    void releaseText();

    // The change that updated() made this document by from `base`, no change for the same
    // document, nothing for any other: lets a follower of the text catch up without comparing.
    std::optional<TextChange> changeSince(const MarkdownDocument& base) const;

private:
    struct State {
        QString text;
        BlockList blockRanges;
        LineIndex lineIndex;
        // Blocks of the heading kind among blockRanges, kept with each update.
        size_t headingCount = 0;
        std::vector<LinkDefinition> definitions;
        std::optional<Screenplay> screenplay;
        quint64 revision = 0;
        quint64 updatedFrom = 0;
        TextChange change;
        // The characters of the old text that the change replaced.
        QString replaced;
        bool editedTextRunOnly = false;
    };

    // The stretch of the old text an incremental update parses again: blocks [first, end) and the
    // text between the line starts that hold them.
    struct Region {
        qsizetype first = 0;
        qsizetype end = 0;
        TextRange range;
        // The region starts after a paragraph of definitions, or ends where one begins.
        bool followsDefinitions = false;
        bool precedesDefinitions = false;
    };

    // Numbers the state as the next revision.
    explicit MarkdownDocument(std::shared_ptr<State> state);

    static std::shared_ptr<State> reparseFully(const QString& text, bool screenplay);
    static std::shared_ptr<State> incremental(const State& old, const QString& newText, const TextChange& change,
        const TextBeforeChange& oldText);
    // An edit inside the front matter that leaves its closing line standing: only the front matter's
    // block is made again, and the body's blocks move. None for any other edit.
    static std::shared_ptr<State> frontMatterEdited(
        const State& old, const QString& newText, const TextChange& change, const TextBeforeChange& oldText);
    // Words, spaces or the punctuation of prose typed or deleted in the plain text of a long
    // paragraph, of an item's paragraph in a long list or of a cell in a long table: only that
    // block's nodes are moved. None for any other edit.
    static std::shared_ptr<State> textRunEdited(
        const State& old, const QString& newText, const TextChange& change, const TextBeforeChange& oldText);
    // Whether the front matter is the same in both texts and ends before the change, so that a
    // region after it may be parsed alone.
    static bool frontMatterKept(
        const State& old, const QString& newText, const TextChange& change, const TextBeforeChange& oldText);
    static bool leavesOutDefinitions(
        const State& old, const QString& newText, const TextChange& change, Region& region);
    // The definitions after a region that read `read` in place of the old ones it held; none when
    // a label read there is also defined outside it, which the region's parse could not order.
    static std::optional<std::vector<LinkDefinition>> definitionsAfter(
        const std::vector<LinkDefinition>& old, TextRange region, qsizetype delta, std::vector<LinkDefinition> read);
    // Parses again, with the state's definitions, the blocks outside `parsed` that refer to a label
    // linking elsewhere than it did with `before`; false when that cannot be done block by block.
    static bool reresolveReferences(State& state, const std::vector<LinkDefinition>& before, TextRange parsed);
    // The block parsed alone from its line to the next block's, when that gives it back as it was.
    static std::optional<BlockRange> blockParsedAlone(const State& state, size_t index);
    // Cuts each block that runs into the next one short at its start.
    static std::vector<BlockRange> clamped(std::vector<BlockRange> blocks);
    static qsizetype newlineCount(const QString& text, qsizetype from, qsizetype to);

    // Never changed once numbered, except by releaseText() while nothing else holds it.
    std::shared_ptr<State> m_state;
};

} // namespace bw
