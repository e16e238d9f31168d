#pragma once

#include "document/markdown/LineIndex.h"
#include "platform/FolderScope.h"
#include "styling/PendingTable.h"
#include "styling/StylingContext.h"
#include "styling/StylingResult.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/ParagraphStyle.h"
#include "text/TextRange.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace bw {

class AttributedText;
class Regex;
struct BlockRange;
class MarkdownDocument;
struct StylingRun;

// Puts fonts, colours, paragraph styles and hidden markup on a text from its parsed document,
// and reports what it hid and what is to be drawn over the text. Markup is never removed, only
// collapsed in place, so every position of the text stays valid. One styler serves one caller
// at a time: the fields below the configuration belong to the run in progress.
class MarkdownStyler final {
public:
    MarkdownStyler(MarkdownTheme theme, StylingContext context);

    // The stores the passes read pictures and media from and put formulas and wide tables in.
    const StylingContext context;

    // Configuration, written by the caller between runs.
    MarkdownTheme theme;
    // Measured list-marker widths, kept across runs by the list pass.
    QHash<QString, qreal> markerWidths;
    // Focus highlighting: dim everything outside the caret's block.
    bool dimsUnfocusedBlocks = false;
    // Show every mark instead of hiding it.
    bool showsMarkdown = false;
    // Leave hidden comments out (off-screen renderings).
    bool hidesComments = false;
    // For relative picture links.
    std::optional<QUrl> documentURL;
    // Pictures, formulas and tables are fitted to it.
    std::optional<qreal> columnWidth;
    // When set, pictures and media are read only from files inside it: a rendering that leaves
    // the editor (a thumbnail, a preview) shows none of the writer's other files.
    std::optional<FolderScope> fileScope;

    // The run in progress.
    // The caret, for the passes that react to it; none between runs.
    std::optional<qsizetype> typingCursor;
    LineIndex lineIndex;
    std::vector<PendingTable> pendingTables;
    // The lineOffset of the block being styled; 0 between blocks.
    int lineOffset = 0;
    // Comment threads found in this run.
    std::vector<TextRange> threadsThisPass;

    // Styles the whole text, or the part of it inside the limit, of a storage whose string is
    // the document's text.
    StylingResult applyStyles(AttributedText& storage, const MarkdownDocument& document,
        std::optional<qsizetype> cursorPosition, std::optional<TextRange> limit = std::nullopt);

    // Whether the picture or medium at the URL may be read: anything but a file outside fileScope.
    bool mayRead(const QUrl& url) const;

    // The body paragraph style, which newly typed text takes too.
    ParagraphStyle baseParagraphStyle() const;
    // The body style with the theme's first-line indent.
    ParagraphStyle indentedParagraphStyle() const;
    // The body style's recipe for another font: its fixed line height.
    ParagraphStyle lineStyle(const QFont& font) const;

    // Formulas between single dollar signs inside running text; group 1 is the formula.
    static const Regex& inlineMath();

private:
    void styleBlock(StylingRun& run, const BlockRange& block, const BlockRange* previous);
    void styleHeading(StylingRun& run, const BlockRange& block);
    void styleParagraph(StylingRun& run, const BlockRange& block, const BlockRange* previous);
    void styleThematicBreak(StylingRun& run, const BlockRange& block);
    void finish(StylingRun& run);
};

} // namespace bw
