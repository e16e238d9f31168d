/*
 * Turns parsed screenplay elements into pages of character cells placed by row and column.
 * ElementWalk goes through the elements once, collecting title entries and grouping the rest into
 * blocks of wrapped lines; a cue opens a block that its dialogue joins. Speeches marked as dual
 * are merged with the one before, and Pagination then spreads the blocks over pages, splitting
 * them where its rules allow. The title page is made separately and goes first. Cells carry their
 * offset in the source, from which pageStarts() later tells where pages begin.
 */
#include "export/screenplay/ScreenplayPages.h"

#include "document/screenplay/Screenplay.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace bw {

using Kind = Screenplay::Element::Kind;

// A group of lines that pagination places together or splits by its role. Cues and the dialogue
// joined to them fill roles, name and raw; roles must grow with lines, because splitting a speech
// uses the same index for both.
struct ScreenplayPages::Block {
    Role role = Role::action;
    std::vector<Line> lines;
    // For dialogue: the role of each line, parallel to lines.
    std::vector<Role> roles;
    // The cue, repeated with " (CONT'D)" on the next page.
    Cells name;
    // Each dialogue element unwrapped, for setting dual dialogue side by side.
    std::vector<std::pair<Role, Cells>> raw;
    // Marks the second speech of a pair, the one merged into the block before it.
    bool isDual = false;
    bool pageBreakBefore = false;
    // Where the page break stands in the source; it ends up as the new page's forcedAt.
    std::optional<qsizetype> breakSource;
    // Blank lines before the block when it is not first on a page.
    int gap = 0;
    // Blank lines beyond the first, carried over a page break.
    int extra = 0;
};

namespace {

bool isSpaceOrTab(const ScreenplayPages::Cell& cell)
{
    return cell.character == u" " || cell.character == u"\t";
}

bool isLetterOrDigit(const ScreenplayPages::Cell& cell)
{
    const QStringView character(cell.character);
    if (character.isEmpty())
        return false;
    // A cell can hold several UTF-16 units, such as a letter with a combining accent. The first
    // code point decides, put together from its surrogates where needed.
    const char32_t first = character.size() > 1 && character[0].isHighSurrogate()
        ? QChar::surrogateToUcs4(character[0], character[1])
        : character[0].unicode();
    return QChar::isLetterOrNumber(first);
}

// Strips the marks around a number, so #12A# gives 12A. The result is a view into the same text.
QStringView trimmedSceneNumber(QStringView number)
{
    const auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\t' || c == u'#'; };
    while (!number.isEmpty() && isTrimmed(number.front()))
        number = number.mid(1);
    while (!number.isEmpty() && isTrimmed(number.back()))
        number.chop(1);
    return number;
}

std::vector<ScreenplayPages::Line> linesAt(std::vector<ScreenplayPages::Cells> pieces, double column)
{
    std::vector<ScreenplayPages::Line> lines;
    lines.reserve(pieces.size());
    for (ScreenplayPages::Cells& piece : pieces)
        lines.push_back({column, std::move(piece), {}});
    return lines;
}

// Empty cells give no line at all, not an empty one; callers that need a row for an empty text add
// it themselves.
std::vector<ScreenplayPages::Line> wrapped(ScreenplayPages::Cells cells, double column, int width)
{
    if (cells.empty())
        return {};
    // Most elements fit on one line: those keep their cells without a copy.
    if (width < 1 || qsizetype(cells.size()) <= width) {
        std::vector<ScreenplayPages::Line> line(1);
        line.front() = {column, std::move(cells), {}};
        return line;
    }
    return linesAt(ScreenplayPages::wrap(cells, width), column);
}

} // namespace

ScreenplayPages::Cells ScreenplayPages::cells(
    const QString& text, TextRange range, const std::vector<TextRange>& removing, bool uppercase)
{
    return ScreenplayPrintedText::cells(text, range, removing, uppercase);
}

ScreenplayPages::Cells ScreenplayPages::trimmed(Cells cells)
{
    // The trailing blanks go first. If the cells are all blank, this empties the list and the next
    // step finds nothing to do.
    cells.erase(std::find_if_not(cells.rbegin(), cells.rend(), isSpaceOrTab).base(), cells.end());
    cells.erase(cells.begin(), std::find_if_not(cells.begin(), cells.end(), isSpaceOrTab));
    return cells;
}

// One cell for each grapheme, so an accented letter made of two units still takes one column. The
// finder answers -1 past the end, which ends the loop, at once for an empty text.
ScreenplayPages::Cells ScreenplayPages::cells(QStringView plain)
{
    Cells cells;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, plain.data(), plain.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        const QStringView character = plain.mid(start, end - start);
        // -1 says the cell comes from no place in the source; pageStarts() passes over such cells.
        cells.push_back({{reinterpret_cast<const char16_t*>(character.data()), size_t(character.size())}, false, false,
            false, -1});
    }
    return cells;
}

// Fills lines greedily and breaks at the last space or inner hyphen that fits. At width 5, hello
// world gives hello and world. A width below 1 means no wrapping.
std::vector<ScreenplayPages::Cells> ScreenplayPages::wrap(const Cells& cells, int width)
{
    if (cells.empty())
        return {};
    if (width < 1 || qsizetype(cells.size()) <= width)
        return {cells};
    const auto isSpace = [&](size_t p) { return cells[p].character == u" "; };
    std::vector<Cells> lines;
    size_t s = 0;
    while (cells.size() - s > size_t(width)) {
        size_t breakAt = 0;
        // Starts one past the last cell that fits, so a space right after a full line still counts
        // as a break. The loop condition guarantees that this index exists.
        for (size_t p = s + size_t(width); p > s; --p) {
            // The hyphen stays on the line it ends, and only between letters or digits: at width
            // 6, well-known becomes well- and known, while a dash beside a space is no break of
            // its own.
            const bool afterHyphen = p >= s + 2 && cells[p - 1].character == u"-" && isLetterOrDigit(cells[p - 2])
                && isLetterOrDigit(cells[p]);
            if (isSpace(p) || afterHyphen) {
                breakAt = p;
                break;
            }
        }
        // No break was found, so a long word is cut at the width. Zero can stand for none because
        // p is greater than s.
        if (breakAt == 0) {
            lines.emplace_back(cells.begin() + qsizetype(s), cells.begin() + qsizetype(s) + width);
            s += size_t(width);
            continue;
        }
        size_t end = breakAt;
        // Spaces at the break belong to neither line: they are cut from the end here and skipped
        // before the next line starts.
        while (end > s && isSpace(end - 1))
            --end;
        lines.emplace_back(cells.begin() + qsizetype(s), cells.begin() + qsizetype(end));
        s = breakAt;
        while (s < cells.size() && isSpace(s))
            ++s;
    }
    if (s < cells.size())
        lines.emplace_back(cells.begin() + qsizetype(s), cells.end());
    return lines;
}

// Turns the elements, in order, into title entries and blocks.
class ScreenplayPages::ElementWalk {
public:
    // Does the whole walk, so entries and blocks are ready once it returns. m_cueSpeaks looks
    // ahead and must be set before take(); the two previous kinds must still describe earlier
    // elements during it and are updated after.
    ElementWalk(const Screenplay& screenplay, const QString& text, const Layout& layout)
        : m_screenplay(screenplay)
        , m_text(text)
        , m_layout(layout)
    {
        const auto& elements = screenplay.elements;
        for (size_t i = 0; i < elements.size(); ++i) {
            m_cueSpeaks = speaks(shownAfter(elements, i));
            take(elements[i]);
            m_previous = elements[i].kind;
            if (elements[i].kind != Kind::boneyard)
                m_previousShown = elements[i].kind;
        }
    }

    std::vector<TitleEntry> entries;
    std::vector<Block> blocks;

private:
    std::vector<TextRange> removing(const Screenplay::Element& element) const
    {
        std::vector<TextRange> ranges = element.marks;
        ranges.insert(ranges.end(), m_screenplay.boneyards.begin(), m_screenplay.boneyards.end());
        return ranges;
    }

    Cells elementCells(const Screenplay::Element& element, bool uppercase = false) const
    {
        return cells(m_text, element.range, removing(element), uppercase);
    }

    // At the end of the script there is no kind, which equals none of these, so a cue there does
    // not speak.
    static bool speaks(std::optional<Kind> kind)
    {
        return kind == Kind::dialogue || kind == Kind::parenthetical || kind == Kind::lyric;
    }

    // The kind of the first element after i that prints: hidden lines inside a speech do not end it.
    static std::optional<Kind> shownAfter(const std::vector<Screenplay::Element>& elements, size_t i)
    {
        while (++i < elements.size()) {
            if (elements[i].kind != Kind::boneyard)
                return elements[i].kind;
        }
        return std::nullopt;
    }

    void take(const Screenplay::Element& element)
    {
        switch (element.kind) {
        case Kind::titleKey:
            return addTitleKey(element);
        case Kind::titleValue:
            // A further line of the last key's value; one that comes before any key is dropped.
            if (!entries.empty())
                entries.back().lines.push_back(trimmed(elementCells(element)));
            return;
        case Kind::sceneHeading:
            return addHeading(element);
        case Kind::action:
            return addAction(element);
        case Kind::character:
            // The editor takes capitals with nothing said after them for a name just typed; on the
            // page such a line ("FADE OUT." ending the script) is action.
            return m_cueSpeaks ? addCue(element) : addAction(element);
        case Kind::parenthetical:
            return addDialogue(element, Role::parenthetical);
        case Kind::dialogue:
        case Kind::lyric:
            return addDialogue(element, Role::speech);
        case Kind::transition:
            return addTransition(element);
        case Kind::centered:
            return addCentered(element);
        case Kind::pageBreak:
            // Held until the next block is added. Several breaks in a row therefore make one, at
            // the last one's place, and a break with nothing after it makes no page.
            m_pendingBreak = element.range.location;
            return;
        case Kind::blank:
            ++m_blank;
            return;
        case Kind::synopsis:
        case Kind::boneyard:
        case Kind::section:
            // Takes back one blank line, so that a line that does not print leaves no double gap:
            // blank, synopsis, blank counts 1, 0, 1.
            m_blank = std::max(m_blank - 1, 0);
            return;
        }
    }

    void addTitleKey(const Screenplay::Element& element)
    {
        TitleEntry entry;
        TextRange value = element.range;
        if (!element.marks.empty()) {
            const TextRange key = element.marks.front();
            // The first mark covers the key with one closing character, which length - 1 drops: a
            // mark over Title: gives title. Lower case is what titlePage() compares with. An
            // element without marks keeps an empty key, which no group there asks for.
            entry.key = m_text.mid(key.location, key.length - 1).toLower();
            value = {key.max(), element.range.max() - key.max()};
        }
        Cells line = trimmed(cells(m_text, value, m_screenplay.boneyards, false));
        if (!line.empty())
            entry.lines.push_back(std::move(line));
        entries.push_back(std::move(entry));
    }

    void addHeading(const Screenplay::Element& element)
    {
        std::vector<TextRange> removed = removing(element);
        // The number is cut out of the heading's text because it is set in the margins below.
        if (element.sceneNumber)
            removed.insert(removed.begin(), *element.sceneNumber);
        Cells heading = cells(m_text, element.range, removed, true);
        for (Cell& cell : heading)
            cell.bold = true;
        std::vector<Line> lines = wrapped(std::move(heading), 0, m_layout.actionWidth);
        if (element.sceneNumber && !lines.empty()) {
            const Cells number = cells(trimmedSceneNumber(QStringView(m_text).mid(
                element.sceneNumber->location, element.sceneNumber->length)));
            const double length = double(number.size());
            // The number stands in both margins, on the first line only. For 12, two cells long,
            // the left one starts at column -4 and ends two columns before the text; the right one
            // starts at 64 and ends at 66.
            lines.front().extras = {{-length - 2, number, {}}, {66 - length, number, {}}};
        }
        // A heading gets one line more than the blanks typed before it, and at least two: none or
        // one blank gives 2, three give 4.
        const int beyondOne = std::max(m_blank - 1, 0);
        addBlock(Role::heading, std::move(lines), beyondOne + 2);
    }

    void addAction(const Screenplay::Element& element)
    {
        std::vector<Line> lines = wrapped(elementCells(element), 0, m_layout.actionWidth);
        // An action whose text is entirely removed prints nothing, so it takes back a blank line
        // as the hidden kinds do.
        if (lines.empty()) {
            m_blank = std::max(m_blank - 1, 0);
            return;
        }
        // Only an action directly after another joins its block. A blank or hidden line between
        // them changes m_previous and starts a new one, and so does a waiting page break.
        if (m_previous == Kind::action && !blocks.empty() && blocks.back().role == Role::action && !m_pendingBreak)
            return appendLines(std::move(lines));
        addBlock(Role::action, std::move(lines), std::max(m_blank, 1));
    }

    void addCue(const Screenplay::Element& element)
    {
        Cells name = trimmed(elementCells(element));
        // Leaves a long cue the room up to column 60: an indent of 19.5 rounds up to 20 and gives
        // 40 cells.
        const int width = 60 - int(std::ceil(m_layout.characterIndent));
        // The reference points into blocks and holds only until another block is added.
        Block& block = addBlock(Role::name, wrapped(name, m_layout.characterIndent, width), std::max(m_blank, 1));
        block.roles.assign(block.lines.size(), Role::name);
        block.raw.push_back({Role::name, name});
        block.name = std::move(name);
        block.isDual = element.isDual;
    }

    void addDialogue(const Screenplay::Element& element, Role role)
    {
        Cells line = trimmed(elementCells(element));
        if (element.kind == Kind::lyric) {
            for (Cell& cell : line)
                cell.italic = true;
        }
        const bool isParenthetical = role == Role::parenthetical;
        const double column = isParenthetical ? m_layout.parentheticalIndent : m_layout.dialogueIndent;
        std::vector<Line> lines
            = wrapped(line, column, isParenthetical ? m_layout.parentheticalWidth : m_layout.dialogueWidth);
        // An empty line inside a speech still takes a row, so it gets a line without cells.
        if (lines.empty())
            lines.push_back({column, {}, {}});
        if (isParenthetical && lines.size() >= 2) {
            // Wrapped lines of a parenthetical hang one column in, under the text after the
            // opening bracket.
            for (size_t i = 1; i < lines.size(); ++i)
                lines[i].column += 1;
        }
        // Dialogue joins the block of its cue only when nothing but hidden lines came between.
        // After a blank line or a page break it becomes a block of its own, with the role of
        // action, and is then split by the rules for action.
        const bool continues = (m_previousShown == Kind::character || speaks(m_previousShown)) && !blocks.empty()
            && blocks.back().role == Role::name && !m_pendingBreak;
        if (!continues) {
            addBlock(Role::action, std::move(lines), std::max(m_blank, 1));
            return;
        }
        Block& block = blocks.back();
        // The roles go in before the lines are moved away, while lines still has its size.
        block.roles.insert(block.roles.end(), lines.size(), role);
        block.raw.push_back({role, std::move(line)});
        appendLines(std::move(lines));
    }

    void addTransition(const Screenplay::Element& element)
    {
        std::vector<Line> lines = linesAt(wrap(elementCells(element, true), 60), 0);
        // Sets the line flush right at column 60: CUT TO: has seven cells and starts at 53.
        for (Line& line : lines)
            line.column = 60 - double(line.cells.size());
        addBlock(Role::transition, std::move(lines), std::max(m_blank, 1));
    }

    void addCentered(const Screenplay::Element& element)
    {
        std::vector<Line> lines = wrapped(trimmed(elementCells(element)), 0, m_layout.actionWidth);
        // Centres each line on column 31.67: ten cells start at 26.67.
        for (Line& line : lines)
            line.column = 31.67 - double(line.cells.size()) / 2;
        addBlock(Role::centered, std::move(lines), std::max(m_blank, 1));
    }

    // The waiting page break and the blank count go into this block and are then reset by taken(),
    // so they have to be read first. gap is the caller's choice; extra is the blanks beyond one,
    // so three give 2.
    Block& addBlock(Role role, std::vector<Line> lines, int gap)
    {
        Block block;
        block.role = role;
        block.lines = std::move(lines);
        block.pageBreakBefore = m_pendingBreak.has_value();
        block.breakSource = m_pendingBreak;
        block.gap = gap;
        block.extra = std::max(m_blank - 1, 0);
        blocks.push_back(std::move(block));
        taken();
        return blocks.back();
    }

    void appendLines(std::vector<Line> lines)
    {
        std::vector<Line>& into = blocks.back().lines;
        into.insert(into.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        taken();
    }

    void taken()
    {
        m_pendingBreak.reset();
        m_blank = 0;
    }

    const Screenplay& m_screenplay;
    const QString& m_text;
    const Layout& m_layout;
    // Blank lines since the last block, less those taken back by elements that print nothing.
    int m_blank = 0;
    std::optional<qsizetype> m_pendingBreak;
    // The kind of the element taken last, and of the last one that prints (hidden lines left out).
    std::optional<Kind> m_previous;
    std::optional<Kind> m_previousShown;
    // Whether the element being taken is followed by dialogue, a parenthetical or a lyric, hidden
    // lines aside.
    bool m_cueSpeaks = false;
};

ScreenplayPages::ScreenplayPages(const Screenplay& screenplay, const QString& text, const Layout& layout)
    : titleGap(screenplay.titleGap(text.size()))
{
    ElementWalk walk(screenplay, text, layout);
    if (std::optional<Page> title = titlePage(walk.entries, layout)) {
        pages.push_back(std::move(*title));
        hasTitlePage = true;
    }
    // Merging has to come before pagination: a merged pair has other lines, and another height,
    // than its two speeches one after the other.
    std::vector<Page> script = paginate(mergedDualDialogue(std::move(walk.blocks)), layout);
    pages.insert(pages.end(), std::make_move_iterator(script.begin()), std::make_move_iterator(script.end()));
}

std::vector<ScreenplayPages::Block> ScreenplayPages::mergedDualDialogue(std::vector<Block> blocks)
{
    std::vector<Block> merged;
    merged.reserve(blocks.size());
    for (Block& block : blocks) {
        // Only a plain speech can take a partner. A merged block has the role dual, so a third
        // marked speech in a row starts a new block, as does one after a page break.
        if (block.isDual && !merged.empty() && merged.back().role == Role::name && !block.pageBreakBefore)
            merged.back() = sideBySide(merged.back(), block);
        else
            merged.push_back(std::move(block));
    }
    return merged;
}

// Wraps both speeches again from their raw text, since the lines made for a single column are too
// wide here. The copy of left supplies the pair's gap, extra and page break; those of right are
// not used.
ScreenplayPages::Block ScreenplayPages::sideBySide(const Block& left, const Block& right)
{
    const auto side = [](const Block& block, double base) {
        std::vector<Line> lines;
        for (const auto& [role, cells] : block.raw) {
            const bool isParenthetical = role == Role::parenthetical;
            const bool isName = role == Role::name;
            // The left side takes columns 0 to 28 and the right one 32 to 60. Names start at 10
            // with 18 cells and so end at the same edge as speech.
            const double column = base + (isParenthetical ? 4 : isName ? 10 : 0);
            std::vector<Line> piece = wrapped(cells, column, isParenthetical ? 20 : isName ? 18 : 28);
            if (piece.empty())
                piece.push_back({column, {}, {}});
            lines.insert(lines.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        }
        return lines;
    };
    std::vector<Line> leftLines = side(left, 0);
    std::vector<Line> rightLines = side(right, 32);
    Block combined = left;
    combined.role = Role::dual;
    // Without roles, and no longer a name block, the pair is not split like a speech: it moves
    // whole to the next page, and is cut only if it is longer than an empty one.
    combined.roles.clear();
    combined.lines.clear();
    for (size_t i = 0; i < std::max(leftLines.size(), rightLines.size()); ++i) {
        // The right line travels as an extra of the left one, so both land on the same row. Where
        // the left side is shorter, an empty line carries it.
        Line line = i < leftLines.size() ? std::move(leftLines[i]) : Line{};
        if (i < rightLines.size())
            line.extras = {std::move(rightLines[i])};
        combined.lines.push_back(std::move(line));
    }
    return combined;
}

std::optional<ScreenplayPages::Page> ScreenplayPages::titlePage(
    const std::vector<TitleEntry>& entries, const Layout&)
{
    using Keys = std::vector<QStringView>;
    // Collects the values of all entries with one of these keys, in the order they were written,
    // wrapped at 60 cells.
    const auto group = [&](const Keys& keys) {
        std::vector<Cells> lines;
        for (const TitleEntry& entry : entries) {
            if (std::find(keys.begin(), keys.end(), entry.key) == keys.end())
                continue;
            for (const Cells& value : entry.lines) {
                std::vector<Cells> pieces = wrap(value, 60);
                lines.insert(lines.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
            }
        }
        return lines;
    };
    const auto centred = [](const Cells& line) { return 27.5 - double(line.size()) / 2; };

    Page page;
    double row = 12.2;
    // Each centred group with the rows it takes after its last line, counting that line.
    const std::pair<Keys, double> centredGroups[] = {
        {{u"title"}, 5.87},
        {{u"credit"}, 3.53},
        {{u"author", u"authors"}, 5.87},
        {{u"source"}, 0},
    };
    for (const auto& [keys, after] : centredGroups) {
        const std::vector<Cells> lines = group(keys);
        for (const Cells& line : lines) {
            page.rows.push_back({row, {centred(line), line, {}}});
            row += 1.2;
        }
        // Each line already moved the row by 1.2, so that much is taken off. One title line at
        // 12.2 puts the credit at 12.2 + 5.87 = 18.07; an absent group takes no room.
        if (!lines.empty())
            row += after - 1.2;
    }

    std::vector<Cells> left;
    for (const Keys& keys : {Keys{u"contact"}, Keys{u"draft date", u"date"}, Keys{u"revision"}, Keys{u"copyright"}}) {
        std::vector<Cells> lines = group(keys);
        left.insert(left.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
    const std::vector<Cells> notes = group(Keys{u"notes"});
    const double space = !left.empty() && !notes.empty() ? 2.4 : 0;
    // Counts back from the bottom, so that the last line lands on 52.43 however many there are.
    // Two lines at the left and one note start at 52.43 - 2.4 - 2.4 = 47.63; the note then falls
    // on 52.43.
    row = 52.43 - 1.2 * double(left.size() + notes.size() - 1) - space;
    for (const Cells& line : left) {
        page.rows.push_back({row, {-5.0, line, {}}});
        row += 1.2;
    }
    row += space;
    for (const Cells& line : notes) {
        page.rows.push_back({row, {centred(line), line, {}}});
        row += 1.2;
    }
    // Entries with keys that no group asks for do not make a title page.
    if (page.rows.empty())
        return std::nullopt;
    return page;
}

// Places blocks on pages of a fixed number of lines, the way a script is typed.
class ScreenplayPages::Pagination {
public:
    explicit Pagination(const Layout& layout)
        : m_layout(layout)
        // Fewer than one line a page would never place anything and append pages for ever.
        , m_lines(std::max(layout.linesPerPage, 1))
    {
        // Placing lines writes to the last page, so one has to exist from the start.
        m_pages.push_back({});
    }

    // Moves the block's lines onto the pages.
    void place(Block& block, bool isLast)
    {
        // On a page still empty the break adds nothing, so there is no blank page. The test comes
        // before the one for empty lines: a block that prints nothing still ends the page.
        if (block.pageBreakBefore && m_used > 0) {
            newPage(block.breakSource);
            m_used = 0;
        }
        if (block.lines.empty())
            return;
        const bool keep = block.role == Role::heading && !isLast;
        std::vector<Line> continuation;
        std::vector<Role> continuationRoles;
        std::vector<Line>* lines = &block.lines;
        const std::vector<Role>* roles = &block.roles;
        // The first line not yet placed; a speech's roles run parallel to its lines.
        size_t f = 0;
        for (;;) {
            const int t = int(lines->size() - f);
            // A heading that is not last asks for four lines more than its own, so that it does
            // not stand alone at the foot of a page. They are only asked for, not used up.
            const int needed = keep ? t + 4 : t;
            // The first block on a page drops its usual gap and gets just the blank lines carried
            // over from the page before.
            const int gap = m_used > 0 ? block.gap : m_carry;
            const int room = m_lines - m_used - gap;
            if (room >= needed) {
                placeLines(*lines, f, t, m_used + gap);
                m_used += gap + t;
                m_carry = 0;
                return;
            }
            if (block.role == Role::name) {
                if (const std::optional<int> j = dialogueSplit(*roles, f, t, room)) {
                    placeLines(*lines, f, *j, m_used + gap);
                    // Takes the line dialogueSplit() kept free below the last line placed.
                    placeLine({m_layout.characterIndent, cells(u"(MORE)"), {}}, m_used + gap + *j);
                    newPage();
                    const size_t rest = f + size_t(*j);
                    // Fresh vectors: the lines and roles still to copy may be the last continuation's.
                    std::vector<Line> nextLines = continued(block.name, *lines, rest);
                    // continued() moves lines out of the old list but leaves its size, so the
                    // difference is the number of cue lines put in front: three new lines with two
                    // left over mean one.
                    std::vector<Role> nextRoles(nextLines.size() - (lines->size() - rest), Role::name);
                    nextRoles.insert(nextRoles.end(), roles->begin() + qsizetype(rest), roles->end());
                    continuation = std::move(nextLines);
                    continuationRoles = std::move(nextRoles);
                    lines = &continuation;
                    roles = &continuationRoles;
                    f = 0;
                    m_used = m_carry = 0;
                    continue;
                }
            }
            if (block.role == Role::action) {
                // Keeps two lines for the next page and at least two on this one. Six lines with
                // room for five split into 4 and 2; three lines would leave 1 here, so they are
                // not split. All t lines count only on an empty page that is shorter than the
                // block and offers less than two lines this way.
                int e = m_used > 0 || std::min(t - 2, room) > 1 || m_lines >= t ? t - 2 : t;
                e = std::min(e, room);
                if (e >= 2) {
                    placeLines(*lines, f, e, m_used + gap);
                    newPage();
                    m_used = m_carry = 0;
                    f += size_t(e);
                    continue;
                }
            }
            // The page is empty and the block still does not fit, so another page would not help.
            // It is filled from the top without regard to gap or role; at least one line goes down
            // each time, which is what ends the loop.
            if (m_used == 0) {
                const int n = t < m_lines ? t : m_lines;
                placeLines(*lines, f, n, 0);
                m_used = n;
                if (f + size_t(n) < lines->size()) {
                    newPage();
                    f += size_t(n);
                    m_used = m_carry = 0;
                    continue;
                }
                return;
            }
            newPage();
            // Blank lines beyond the first that found no room at the foot of the old page move to
            // the new one: extra 3 with two lines left there carries 1. m_used must still be the
            // old page's count here.
            m_carry = std::max(0, block.extra - (m_lines - m_used));
            m_used = 0;
        }
    }

    std::vector<Page> finished()
    {
        // A break followed only by a block without lines leaves an empty page at the end, which is
        // dropped. The first page stays even when nothing was placed.
        if (m_pages.size() > 1 && m_pages.back().rows.empty())
            m_pages.pop_back();
        return std::move(m_pages);
    }

private:
    // How many lines of a speech stay on this page: at least two speech lines and never ending
    // on a parenthetical, with at least two lines moved.
    static std::optional<int> dialogueSplit(const std::vector<Role>& roles, size_t s, int t, int room)
    {
        // A cue can wrap over several lines; all of them count as name lines and must stay with
        // the speech.
        size_t k = 0;
        while (s + k < roles.size() && roles[s + k] == Role::name)
            ++k;
        const int least = int(k) + 2;
        // Two lines have to move on, and one line of the room is kept for (MORE). A cue with five
        // speech lines and room for five keeps min(4, 4) = 4 lines.
        int j = std::min(t - 2, room - 1);
        if (j < least)
            return std::nullopt;
        // The j-th line from s, the last one kept, is at s + j - 1.
        while (roles[s + size_t(j) - 1] == Role::parenthetical) {
            if (--j < least)
                return std::nullopt;
        }
        const auto kept = roles.begin() + qsizetype(s);
        // Parentheticals do not count as speech: a cue, a parenthetical and one spoken line make
        // three lines but no split.
        if (std::count(kept, kept + j, Role::speech) < 2)
            return std::nullopt;
        return j;
    }

    // The cue again with " (CONT'D)", then the lines not yet placed.
    std::vector<Line> continued(Cells name, std::vector<Line>& lines, size_t from) const
    {
        // The repeated cue is not the place where the page begins in the source, so pageStarts()
        // must pass over it to the first line carried over.
        for (Cell& cell : name)
            cell.source = -1;
        if (!saysContinued(name)) {
            const Cells cont = cells(u" (CONT'D)");
            name.insert(name.end(), cont.begin(), cont.end());
        }
        std::vector<Line> result
            = wrapped(std::move(name), m_layout.characterIndent, 60 - int(std::ceil(m_layout.characterIndent)));
        result.insert(result.end(), std::make_move_iterator(lines.begin() + qsizetype(from)),
            std::make_move_iterator(lines.end()));
        return result;
    }

    // Whether the cue already ends in the writer's own "(CONT'D)", which the cue extensions offer.
    static bool saysContinued(const Cells& name)
    {
        QString text;
        for (const Cell& cell : name)
            text += QStringView(cell.character);
        // A typographic apostrophe counts as a straight one, so that neither spelling gets a
        // second mark.
        text = text.toUpper().replace(u'\u2019', u'\'');
        return text.endsWith(QStringLiteral("(CONT'D)"));
    }

    void newPage(std::optional<qsizetype> forcedAt = std::nullopt)
    {
        // The page made by the constructor is already counted, so the first page added here is
        // number 2.
        m_pages.push_back({int(m_pages.size()) + 1, {}, forcedAt});
    }

    void placeLines(std::vector<Line>& lines, size_t from, int count, int row)
    {
        // The lines are moved from and must not be read again; place() steps f past them or
        // returns.
        for (int i = 0; i < count; ++i)
            placeLine(std::move(lines[from + size_t(i)]), row + i);
    }

    void placeLine(Line&& line, int row)
    {
        std::vector<Row>& rows = m_pages.back().rows;
        rows.push_back({double(row), {line.column, std::move(line.cells), {}}});
        // An extra, such as a scene number or the right half of a dual speech, becomes an entry of
        // its own with the same row number, so entries are not the same as lines used.
        for (Line& extra : line.extras)
            rows.push_back({double(row), std::move(extra)});
    }

    const Layout& m_layout;
    const int m_lines;
    std::vector<Page> m_pages;
    // Lines taken on the current page, gaps included; 0 means that nothing stands on it yet.
    int m_used = 0;
    int m_carry = 0;
};

std::vector<ScreenplayPages::Page> ScreenplayPages::paginate(std::vector<Block> blocks, const Layout& layout)
{
    Pagination pagination(layout);
    // The last block is marked because a heading that ends the script has nothing to stay together
    // with.
    for (size_t i = 0; i < blocks.size(); ++i)
        pagination.place(blocks[i], i + 1 == blocks.size());
    return pagination.finished();
}

std::vector<ScreenplayPages::PageStart> ScreenplayPages::pageStarts() const
{
    std::vector<PageStart> starts;
    // The third value is true for a start the source itself sets, by the end of the title or a
    // page break, and false for one that came from filling pages.
    if (titleGap)
        starts.push_back({*titleGap, 1, true});
    for (const Page& page : pages) {
        if (!page.number)
            continue;
        if (page.forcedAt) {
            starts.push_back({*page.forcedAt, *page.number, true});
            continue;
        }
        for (const Row& row : page.rows) {
            // The first cell with an offset marks the start. Scene numbers and repeated cues have
            // none and are skipped, and a page without such a cell is left out.
            const auto placed
                = std::find_if(row.line.cells.begin(), row.line.cells.end(), [](const Cell& c) { return c.source >= 0; });
            if (placed != row.line.cells.end()) {
                starts.push_back({placed->source, *page.number, false});
                break;
            }
        }
    }
    return starts;
}

} // namespace bw
