/*
 * Finds review threads in the pass's blocks and styles each in one of two ways, by whether it is
 * tied to marked words. Both ways hide or dim through the run's result and storage, and a thread
 * that has entries and is in view gets the commentThread attribute on its visible text. Threads
 * inside code are left out by the result's code ranges, which must be filled by then.
 */
#include "styling/passes/CommentThreadStyles.h"

#include "document/CommentThreads.h"
#include "document/markdown/BlockRange.h"
#include "platform/SystemAppearance.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw::CommentThreadStyles {

namespace {

void styleBareComment(StylingRun& run, const CommentThreads::Thread& thread)
{
    if (run.styler.hidesComments) {
        run.result.hiddenRanges.push_back(thread.full);
        return;
    }
    if (thread.entries.empty())
        return;
    // Only the first entry's text shows; the rest of the thread lies in the closing delimiter.
    const CommentThreads::Entry& entry = thread.entries.front();
    // The closing mark of an entry is three characters long. For a thread over 0 to 16 whose first
    // entry ends at 8 with text from 3, the text is 3 to 5, the opening delimiter 3 long and the
    // closing one 16 - 5 = 11.
    const qsizetype textEnd = entry.full.max() - 3;
    const qsizetype textLength = std::max<qsizetype>(textEnd - entry.textLocation, 0);

    TextAttributes dimmed;
    dimmed.foregroundColor = run.theme().codeCommentColor;
    run.storage.addAttributes(dimmed, thread.full);
    if (textLength > 0) {
        TextAttributes hit;
        hit.commentThread = true;
        run.storage.addAttributes(hit, {entry.textLocation, textLength});
    }
    run.result.recordDelimiters(
        thread.full, entry.textLocation - thread.full.location, thread.full.max() - (entry.textLocation + textLength));
}

void styleWords(StylingRun& run, const CommentThreads::Thread& thread, TextRange words)
{
    // In "{==word==}{>>c<<}" the words end at 7 of 17, so after is 10 and takes in both the
    // closing mark and the comment.
    const qsizetype after = thread.full.max() - words.max();
    if (run.styler.hidesComments) {
        run.result.hiddenRanges.push_back({thread.full.location, 3});
        run.result.hiddenRanges.push_back({words.max(), after});
        return;
    }
    const MarkdownTheme& theme = run.theme();
    TextAttributes marked;
    // Marked words without a comment get the ordinary highlight and no commentThread mark.
    if (thread.entries.empty()) {
        marked.backgroundColor = theme.highlightColor;
    } else {
        const bool dark = theme.prefersDarkAppearance;
        const QColor orange = SystemAppearance::color(SystemAppearance::SystemColor::orange, dark);
        QColor background = orange;
        background.setAlphaF(dark ? 0.3 : 0.18);
        marked.backgroundColor = background;
        marked.underlineStyle = LineStyle::thick;
        marked.underlineColor = orange;
        marked.commentThread = true;
    }
    run.storage.addAttributes(marked, words);
    run.result.recordDelimiters(thread.full, 3, after);
}

} // namespace

void apply(StylingRun& run)
{
    if (!run.scopeContains(u"{==") && !run.scopeContains(u"{>>"))
        return;
    const SortedRanges code(run.result.codeRanges.toVector());
    for (const BlockRange* block : run.passBlocks()) {
        const TextRange range = block->utf16Range;
        for (const CommentThreads::Thread& thread : CommentThreads::threads(run.text(), range, code.meeting(range))) {
            // Recorded before any styling, so hidden threads are listed as well.
            run.styler.threadsThisPass.push_back(thread.full);
            if (thread.words)
                styleWords(run, thread, *thread.words);
            else
                styleBareComment(run, thread);
        }
    }
}

} // namespace bw::CommentThreadStyles
