#pragma once

#include "document/MarkdownDocument.h"
#include "platform/TextRange.h"
#include "styling/MarkdownTheme.h"
#include "styling/StylingResult.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace bw {

class AttributedText;
class MarkdownStyler;

// The editor's way into the styler: after an edit or a caret move it restyles only the blocks that
// changed, the blocks the caret left and entered, and their neighbours, carries the rest of the
// last result across the edit, and merges the pieces into one result for the whole text. Whenever
// that could go wrong (new settings, too much changed, a possible link reference definition) it
// styles the whole text instead.
class IncrementalStyler {
public:
    explicit IncrementalStyler(std::shared_ptr<MarkdownStyler> styler);

    std::shared_ptr<MarkdownStyler> styler;
    // The result for the whole text as last styled.
    StylingResult result;
    // The document last styled; clearing it makes the next restyle a full one.
    std::optional<MarkdownDocument> styledDocument;
    std::optional<qsizetype> styledCursor;
    std::optional<MarkdownTheme> styledTheme;
    bool styledDims = false;
    std::optional<QUrl> styledDocumentURL;
    // The scopes of the last partial pass, or the whole text after a full one.
    std::vector<TextRange> lastRestyledRanges;

    // Restyles a storage whose string is the document's text and answers the result for the
    // whole text (result itself).
    const StylingResult& restyle(
        AttributedText& storage, const MarkdownDocument& document, std::optional<qsizetype> cursor);

private:
    struct Edit {
        qsizetype start = 0;
        qsizetype oldEnd = 0;
        qsizetype newEnd = 0;
        qsizetype delta() const { return newEnd - oldEnd; }
    };

    std::optional<std::vector<TextRange>> dirtyScopes(const MarkdownDocument& document, const std::optional<Edit>& edit,
        std::optional<qsizetype> cursor, qsizetype length) const;
    // The previous result moved across the edit, without what the scopes will style again.
    StylingResult carriedAcross(
        StylingResult previous, const std::optional<Edit>& edit, const std::vector<TextRange>& scopes) const;
    StylingResult style(AttributedText& storage, const MarkdownDocument& document, std::optional<qsizetype> cursor,
        std::optional<TextRange> limit);
    static std::optional<size_t> blockIndex(qsizetype position, const std::vector<BlockRange>& blocks);
};

} // namespace bw
