#pragma once

#include "document/markdown/MarkdownDocument.h"
#include "engine/TableCellEdit.h"
#include "styling/StylerSettings.h"
#include "styling/StylingResult.h"
#include "text/TextChange.h"
#include "text/TextRange.h"

#include <memory>
#include <optional>
#include <vector>

namespace bw {

class AttributedText;
class MarkdownStyler;

// The editor's way into the styler: after an edit or a caret move it restyles only the blocks that
// changed and their neighbours, the blocks on either side of the edit and the blocks the caret
// left and entered, carries the rest of the last result across the edit, and merges the pieces
// into one result for the whole text. Whenever that could go wrong (new settings, too much
// changed, a possible link reference definition) it styles the whole text instead.
class IncrementalStyler {
public:
    explicit IncrementalStyler(std::shared_ptr<MarkdownStyler> styler);

    std::shared_ptr<MarkdownStyler> styler;
    // The result for the whole text as last styled.
    StylingResult result;
    // The document last styled; clearing it makes the next restyle a full one.
    std::optional<MarkdownDocument> styledDocument;
    std::optional<qsizetype> styledCursor;
    // The styler's settings at the last pass.
    std::optional<StylerSettings> styledSettings;
    // The scopes of the last partial pass, or the whole text after a full one.
    std::vector<TextRange> lastRestyledRanges;
    // Whether the last pass changed what is drawn over the text: task boxes, rules, code-block
    // backgrounds, pictures, table rules, callouts, formulas or the focus range. Entries that only
    // moved with the text do not count.
    bool placementsChanged = false;
    // The glyph substitutions of the last result that a partial pass styled afresh, at their
    // positions in the new text, in order: with the new ones they tell where drawing changed.
    GlyphSubstitutions::List replacedSubstitutions;

    // Restyles a storage whose string is the document's text and answers the result for the
    // whole text (result itself). change is the change of the text since the last pass; without
    // one, a document other than the one last styled is styled in full.
    const StylingResult& restyle(AttributedText& storage, const MarkdownDocument& document,
        std::optional<qsizetype> cursor, std::optional<TextChange> change = std::nullopt);

    // Restyles the whole blocks that meet the ranges (widened to whole lines) and carries the rest
    // of the last result across the change: one slice of a full pass spread over time.
    const StylingResult& restyleAround(AttributedText& storage, const MarkdownDocument& document,
        std::optional<qsizetype> cursor, const std::vector<TextRange>& ranges,
        std::optional<TextChange> change = std::nullopt);

    // Whether the last pass differs from what the styler would give now by the column width
    // alone: same text, caret and other settings, and no screenplay (its pages follow the column).
    bool canRefitToColumn(const MarkdownDocument& document, std::optional<qsizetype> cursor) const;
    // After canRefitToColumn: restyles only the blocks whose result is fitted to the column (those
    // holding a picture or formula, and every table) and keeps the rest of the last result.
    const StylingResult& refitToColumn(
        AttributedText& storage, const MarkdownDocument& document, std::optional<qsizetype> cursor);

    // Makes the next restyle a full pass.
    void invalidate();
    // Whether the next restyle of the document styles the whole text: nothing styled yet, or a
    // setting changed.
    bool needsFullPass(const MarkdownDocument& document) const;

private:
    // Whether the last pass holds as it is: the same document, caret and settings, and no edit.
    bool isCurrent(
        const MarkdownDocument& document, std::optional<qsizetype> cursor, const std::optional<TextChange>& edit) const;
    const StylingResult& stylePartially(AttributedText& storage, const MarkdownDocument& document,
        std::optional<qsizetype> cursor, const std::optional<TextChange>& edit, const std::vector<TextRange>& scopes);
    void remember(const MarkdownDocument& document, std::optional<qsizetype> cursor);
    // The scopes holding the marked blocks (sorted indices, no repeats): whole lines, blocks that
    // share a line taken together.
    static std::vector<TextRange> blockScopes(
        const MarkdownDocument& document, const std::vector<size_t>& marked, qsizetype length);
    static void sortUnique(std::vector<size_t>& indices);
    // The indices of the new blocks that are not old blocks the edit left alone, moved with it.
    static std::vector<size_t> changedBlocks(
        const BlockList& before, const BlockList& after, const TextChange& edit);
    // The new blocks whose look the edit may have changed (unsorted, repeats possible).
    static std::vector<size_t> blocksTheEditRestyles(
        const BlockList& before, const BlockList& after, const TextChange& edit);
    // The caret of the last pass carried across the edit.
    std::optional<qsizetype> carriedCaret(const std::optional<TextChange>& edit) const;
    // The groups of lines between empty lines that hold the ranges, each with the whole of any
    // boneyard it reaches into.
    static std::vector<TextRange> groupScopes(
        const Screenplay& screenplay, const std::vector<TextRange>& ranges, qsizetype length);
    static TextRange withWholeBoneyards(const Screenplay& screenplay, TextRange scope, qsizetype length);
    // A screenplay's dirty scopes: the groups of lines between empty lines that the edit or the
    // caret touched.
    std::optional<std::vector<TextRange>> screenplayScopes(const Screenplay& screenplay,
        const std::optional<TextChange>& edit, std::optional<qsizetype> cursor, qsizetype length) const;
    // Whether the edit only lengthened or shortened a run of a paragraph's plain text that nothing
    // of the last result starts, ends or lies in: the block then looks as it did, the characters
    // typed taking their neighbours' attributes.
    bool keepsLook(const MarkdownDocument& document, const TextChange& edit) const;
    // Whether every reference links where it did: the same definitions in the same order, wherever
    // they stand.
    static bool sameLinkTargets(const std::vector<LinkDefinition>& before, const std::vector<LinkDefinition>& after);
    // Whether the boneyards are the same ones, moved with the text.
    static bool sameBoneyards(const Screenplay& before, const Screenplay& after, const std::optional<TextChange>& edit);
    // The change since the last pass; a document updated since without one forgets the last pass.
    std::optional<TextChange> editSinceLastPass(
        const MarkdownDocument& document, const std::optional<TextChange>& change);
    // A changed column width counts when the document being styled has tables (shown or not).
    bool settingsChanged(const MarkdownDocument& document) const;

    // tableKept tells that the edit was inside a cell of a table whose look it keeps: lined up
    // again as text, or its source still shown.
    std::optional<std::vector<TextRange>> dirtyScopes(const MarkdownDocument& document,
        const std::optional<TextChange>& edit, std::optional<qsizetype> cursor, qsizetype length,
        bool tableKept = false) const;
    // The table an edit that only lengthened or shortened a run of text was made in, since the last
    // pass: its block, and its range in the old text.
    struct EditedTable {
        size_t index;
        TextRange was;
    };
    std::optional<EditedTable> editedTable(const MarkdownDocument& document, const TextChange& edit) const;
    // After an edit that only lengthened or shortened a run of a cell's text in a table whose
    // source showed: whether it stays too wide to be shown otherwise.
    bool keepsTableSource(const MarkdownDocument& document, const TextChange& edit) const;
    // After an edit that only lengthened or shortened a run of a cell's text in a table shown as
    // aligned text: the table lined up again in the storage, or none.
    std::optional<TableCellEdit> linedUpTable(
        AttributedText& storage, const MarkdownDocument& document, const TextChange& edit) const;
    // Puts the lined-up table's rule in the result, unless a scope styled the table afresh. The
    // kerns written count as no restyle: the layout follows them as it follows any attribute.
    void takeLinedUpTable(const TableCellEdit& linedUp, const std::vector<TextRange>& scopes);
    // The previous result moved across the edit, what the scopes styled again replaced by the
    // fresh result of the scopes (in order by location); the replaced placements go to
    // scopedPlacements when it is given, moved across the edit.
    StylingResult carriedAcross(StylingResult previous, const std::optional<TextChange>& edit,
        const std::vector<TextRange>& scopes, qsizetype length, StylingResult fresh,
        StylingResult* scopedPlacements = nullptr);
    std::vector<size_t> columnFittedBlocks(const MarkdownDocument& document) const;
    static std::optional<size_t> blockIndex(qsizetype position, const BlockList& blocks);
    // The blocks whose look may follow a caret at the position: the one blockIndex() gives and,
    // when the caret stands in the indent of a block's first line, that block as well.
    static std::vector<size_t> caretBlocks(qsizetype position, const BlockList& blocks, const QString& text);
};

} // namespace bw
