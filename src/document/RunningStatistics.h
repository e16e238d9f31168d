#pragma once

#include "document/DocumentStatistics.h"
#include "text/TextChange.h"

#include <QString>

#include <vector>

namespace bw {

// A text's characters and words kept line by line, so that a change recounts only the lines it
// touched, and the counts after the front matter read from the lines without counting again.
// Equal at every step to counting the whole text afresh: grapheme clusters and words never run
// across a line terminator.
class RunningStatistics {
public:
    // Keeps no copy of the text: an editor may go on changing its string in place.
    explicit RunningStatistics(const QString& text = QString());

    // Catches up with the text after one change: its range in the new text and its old length.
    void update(const QString& text, const TextChange& change);

    // The whole text's counts.
    DocumentStatistics whole() const { return m_total; }
    // The counts from the line after a front-matter block's closing line, as the status line and
    // the usage data show them.
    DocumentStatistics afterFrontMatter() const;

private:
    struct Line {
        qsizetype length = 0;
        DocumentStatistics statistics;
        // "---" or "..." with trailing white space: a line that opens or closes front matter.
        bool isFence = false;
    };
    struct Position {
        qsizetype line = 0;
        qsizetype start = 0;
    };

    // The lines of the stretch, which starts and ends at line boundaries of the text; an empty
    // last line only when the stretch takes in the text's last line.
    static std::vector<Line> countLines(const QString& whole, qsizetype from, qsizetype to, bool toTheEnd);
    // The line holding the offset, the text's end in the last line; walks from the last edit.
    Position lineAt(qsizetype offset) const;
    void add(const Line& line, int sign);

    // The text starts with "---", as front matter does.
    bool m_opensWithDashes = false;
    // LineRule's lines: never none.
    std::vector<Line> m_lines;
    DocumentStatistics m_total;
    qsizetype m_fences = 0;
    mutable Position m_recent;
};

} // namespace bw
