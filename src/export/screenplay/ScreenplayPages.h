#pragma once

#include "document/screenplay/ScreenplayPrintedText.h"
#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace bw {

struct Screenplay;

// A Fountain screenplay laid out as typed: fixed-pitch cells on pages of a fixed number of lines,
// scene headings kept with what follows, dialogue split between whole lines with "(MORE)" and
// " (CONT'D)", forced breaks, an unnumbered first page and a separate title page. A value built
// from values, so any thread may build one (the editor does, for its page markers).
struct ScreenplayPages {
    using Cell = ScreenplayPrintedText::Cell;
    using Cells = std::vector<Cell>;

    // Columns count cells from the left edge of the text area (fractions and negatives allowed).
    struct Line {
        double column = 0;
        Cells cells;
        // Further lines printed on the same row: scene numbers, the right half of dual dialogue.
        std::vector<Line> extras;

        friend bool operator==(const Line&, const Line&) = default;
    };

    // Grid measures in cells and lines; every caller takes the defaults but the lines per page.
    struct Layout {
        int linesPerPage = 55;
        int actionWidth = 63;
        double dialogueIndent = 9.86;
        int dialogueWidth = 34;
        double parentheticalIndent = 13.75;
        int parentheticalWidth = 25;
        double characterIndent = 19.58;
    };

    // Rows count lines from the top of the text area. A placed line's extras follow it as rows
    // of their own at the same row.
    struct Row {
        double row = 0;
        Line line;

        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Page {
        // None on the title page and the first page of the script.
        std::optional<int> number;
        std::vector<Row> rows;
        // The forced page break that began this page.
        std::optional<qsizetype> forcedAt;

        friend bool operator==(const Page&, const Page&) = default;
    };

    struct PageStart {
        qsizetype location = 0;
        int number = 0;
        bool isForced = false;

        friend bool operator==(const PageStart&, const PageStart&) = default;
    };

    // One title-page key (lower case, no colon) with its lines in document order.
    struct TitleEntry {
        QString key;
        std::vector<Cells> lines;
    };

    ScreenplayPages(const Screenplay& screenplay, const QString& text, const Layout& layout);

    std::optional<qsizetype> titleGap;
    // The title page first when there is one; never empty.
    std::vector<Page> pages;
    bool hasTitlePage = false;

    std::vector<PageStart> pageStarts() const;

    static Cells cells(const QString& text, TextRange range, const std::vector<TextRange>& removing, bool uppercase);
    // Spaces and tabs removed from both ends.
    static Cells trimmed(Cells cells);
    // Plain cells that the layout adds (source -1).
    static Cells cells(QStringView plain);
    // Greedy word wrap; a word longer than the width is cut hard.
    static std::vector<Cells> wrap(const Cells& cells, int width);
    static std::optional<Page> titlePage(const std::vector<TitleEntry>& entries, const Layout& layout);

private:
    enum class Role { heading, action, name, parenthetical, speech, transition, centered, dual };
    struct Block;
    class ElementWalk;
    class Pagination;

    static Block sideBySide(const Block& left, const Block& right);
    static std::vector<Block> mergedDualDialogue(std::vector<Block> blocks);
    static std::vector<Page> paginate(std::vector<Block> blocks, const Layout& layout);
};

} // namespace bw
