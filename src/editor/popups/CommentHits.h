#pragma once

#include "document/CommentThreads.h"
#include "text/AttributedText.h"

#include <QFont>

#include <vector>

namespace bw {

// The comment threads the pointer rests on and what their bubble shows.
namespace CommentHits {

// The thread whose full range starts exactly at the index, searched in the paragraph around it,
// clear of the code ranges; none inside a thread.
std::optional<CommentThreads::Thread> thread(
    qsizetype index, const QString& text, const std::vector<TextRange>& codeRanges);
// The same, finding the code ranges by parsing the text.
std::optional<CommentThreads::Thread> thread(qsizetype index, const QString& text);

// The bubble's fonts: the system font at the platform's normal and small sizes.
QFont regularFont();
QFont boldFont();
QFont smallFont();

// One block per entry: author and date on a header line, then the text as plain words; blank
// lines in the small font between entries. Only fonts and foreground colours are set.
AttributedText bubbleText(const CommentThreads::Thread& thread);

} // namespace CommentHits
} // namespace bw
