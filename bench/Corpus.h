#pragma once

#include <QString>

// Environment:
//   BRELLONWICK_BENCH_FILE=/path/doc.md  every Markdown benchmark runs on this file's text instead
//       of the generated document, whatever size it asks for;
//   BRELLONWICK_BENCH_SCREENPLAY=/path/doc.fountain  the same for every screenplay benchmark.

namespace bw::bench {

// The document a benchmark runs on: kind "markdown" with a size such as "100k" or "1m", or
// "fountain" with a page count, from the project's corpus generator (or the file named above).
// Made once per run; a size that is no size ends the run with a message.
QString corpus(const QString& kind, const QString& size);

// After the first word of the first paragraph (or action line) that starts past the text's middle:
// a block after a blank line whose first line starts with a capital and a small letter. The
// middle itself when there is none.
qsizetype typingPointPastMiddle(const QString& text);

} // namespace bw::bench
