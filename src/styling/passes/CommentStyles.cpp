/*
 * Finds the hidden comments of each block in the pass and either hides them whole or dims them and
 * records their delimiters. Comments inside code are left out by way of the code ranges in the
 * result, so code blocks have to be styled first.
 */
#include "styling/passes/CommentStyles.h"

#include "document/markdown/BlockRange.h"
#include "document/markdown/MarkdownExtensions.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/SortedRanges.h"

namespace bw::CommentStyles {

void apply(StylingRun& run)
{
    // A quick text check that spares runs without comments the sorting of code ranges.
    if (!run.scopeContains(u"%%") && !run.scopeContains(u"<!--"))
        return;
    const SortedRanges code(run.result.codeRanges.toVector());
    // HTML blocks take part: a "<!--" comment standing alone is one.
    for (const BlockRange* block : run.passBlocks(true)) {
        const TextRange range = block->utf16Range;
        for (const auto& comment : MarkdownExtensions::comments(run.text(), range, code.meeting(range))) {
            if (run.styler.hidesComments) {
                run.result.hiddenRanges.push_back(comment.full);
                continue;
            }
            TextAttributes dimmed;
            dimmed.foregroundColor = run.theme().codeCommentColor;
            run.storage.addAttributes(dimmed, comment.full);
            run.result.recordDelimiters(comment.full, comment.openLength, comment.closeLength);
        }
    }
}

} // namespace bw::CommentStyles
