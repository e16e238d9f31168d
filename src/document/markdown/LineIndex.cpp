#include "document/markdown/LineIndex.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <tuple>

namespace bw {

namespace {

bool holdsWideUnit(const char16_t* begin, const char16_t* end)
{
    char16_t all = 0;
    for (const char16_t* p = begin; p < end; ++p)
        all |= *p;
    return all > 0x7F;
}

// A column on a line that holds wide units is found by reading the line from its start, and the
// styler asks for every node of a paragraph, so a long paragraph would be read once per node. The
// last long line asked about keeps marks every so many units: (position, UTF-8 bytes before it).
constexpr qsizetype markSpacing = 64;

struct LineMarks {
    quint64 generation = 0;
    int line = 0;
    std::vector<std::pair<qsizetype, qsizetype>> marks;
};

thread_local LineMarks t_lineMarks;

} // namespace

std::shared_ptr<LineIndex::Data> LineIndex::newData(const QString& text)
{
    static std::atomic<quint64> generations{0};
    auto data = std::make_shared<Data>();
    data->generation = ++generations;
    data->text = text;
    data->length = text.size();
    return data;
}

// UTF-8 bytes of the character that starts with unit; a surrogate pair (unit and *next) makes four.
qsizetype LineIndex::bytesOf(char16_t unit, const char16_t* next, const char16_t* end)
{
    if (unit < 0x80)
        return 1;
    if (QChar::isHighSurrogate(unit) && next < end && QChar::isLowSurrogate(*next))
        return 4;
    if (unit < 0x800 || QChar::isSurrogate(unit))
        return 2;
    return 3;
}

LineIndex::LineIndex(const QString& text)
{
    auto data = newData(text);
    std::vector<Line> lines;
    lines.reserve(size_t(text.size() / 40 + 8));
    scanLines(text, 0, std::nullopt, lines);
    data->lines = Lines(std::move(lines));
    m_data = std::move(data);
}

void LineIndex::scanLines(const QString& text, qsizetype start, std::optional<qsizetype> stop, std::vector<Line>& lines)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const QStringView view(text);
    while (true) {
        const qsizetype lineFeed = view.indexOf(u'\n', start);
        lines.push_back({start, holdsWideUnit(units + start, units + (lineFeed < 0 ? text.size() : lineFeed))});
        if (lineFeed < 0)
            return;
        start = lineFeed + 1;
        if (stop && start == *stop)
            return;
    }
}

LineIndex LineIndex::updated(const QString& newText, const TextChange& change) const
{
    // 0-based: the lines [first, last] are scanned again.
    const int first = lineHolding(change.range.location) - 1;
    const int last = lineHolding(change.oldEnd()) - 1;
    const qsizetype delta = change.changeInLength();
    // Past the change the texts agree, so the line feed ending the old line of the change's end
    // ends the new line of its new end.
    const bool linesAfter = last + 1 < lineCount();
    std::vector<Line> scanned;
    scanLines(
        newText, lineStart(first + 1), linesAfter ? std::optional(lineStart(last + 2) + delta) : std::nullopt, scanned);

    auto data = newData(newText);
    data->lines = m_data->lines.spliced(size_t(first), size_t(last) + 1, std::move(scanned), delta);
    return LineIndex(std::move(data));
}

qsizetype LineIndex::lineStart(int line) const
{
    return m_data->lines[size_t(line - 1)].start;
}

int LineIndex::lineHolding(qsizetype offset) const
{
    const auto& chunks = m_data->lines.chunks();
    const auto after = std::upper_bound(chunks.begin(), chunks.end(), offset,
        [](qsizetype o, const Lines::Chunk& chunk) { return o < chunk.items->front().start + chunk.shift; });
    if (after == chunks.begin())
        return 1;
    const Lines::Chunk& chunk = *(after - 1);
    const auto& lines = *chunk.items;
    const auto holding = std::upper_bound(
        lines.begin(), lines.end(), offset - chunk.shift, [](qsizetype o, const Line& line) { return o < line.start; });
    return int(chunk.first) + int(holding - lines.begin());
}

void LineIndex::releaseText()
{
    if (m_data.use_count() == 1)
        m_data->text = QString();
}

bool LineIndex::isWideLine(int line) const
{
    if (line < 1 || line > lineCount())
        return false;
    return m_data->lines[size_t(line - 1)].wide;
}

std::optional<qsizetype> LineIndex::offset(int line, int column) const
{
    const Data& data = *m_data;
    if (data.length == 0 || line < 1 || line > lineCount())
        return std::nullopt;
    const auto index = size_t(line - 1);
    const Lines::Chunk& chunk = data.lines.chunkOf(index);
    const Line here = chunk.read(index);
    const qsizetype start = here.start;
    const qsizetype end = line == lineCount() ? data.length
        : index + 1 < chunk.end()             ? chunk.read(index + 1).start
                                              : lineStart(line + 1);
    const qsizetype bytes = std::max(column - 1, 0);
    if (!here.wide)
        return std::min(end, start + bytes);
    const char16_t* units = reinterpret_cast<const char16_t*>(data.text.utf16());
    qsizetype position = start;
    qsizetype counted = 0;
    if (end - start > 4 * markSpacing) {
        const auto& marks = lineMarks(line, start, end);
        const auto after = std::upper_bound(marks.begin(), marks.end(), bytes,
            [](qsizetype wanted, const std::pair<qsizetype, qsizetype>& mark) { return wanted < mark.second; });
        std::tie(position, counted) = *(after - 1);
    }
    while (position < end && counted < bytes) {
        const qsizetype size = bytesOf(units[position], units + position + 1, units + end);
        counted += size;
        // A column inside a four-byte character resolves past all of it, never between its halves.
        position += size == 4 ? 2 : 1;
    }
    return std::min(end, position + std::max<qsizetype>(bytes - counted, 0));
}

const std::vector<std::pair<qsizetype, qsizetype>>& LineIndex::lineMarks(int line, qsizetype start, qsizetype end) const
{
    LineMarks& kept = t_lineMarks;
    if (kept.generation == m_data->generation && kept.line == line)
        return kept.marks;
    kept.generation = m_data->generation;
    kept.line = line;
    kept.marks.clear();
    const char16_t* units = reinterpret_cast<const char16_t*>(m_data->text.utf16());
    qsizetype counted = 0;
    qsizetype lastMark = start - markSpacing;
    for (qsizetype position = start; position < end;) {
        if (position - lastMark >= markSpacing) {
            kept.marks.emplace_back(position, counted);
            lastMark = position;
        }
        const qsizetype size = bytesOf(units[position], units + position + 1, units + end);
        counted += size;
        position += size == 4 ? 2 : 1;
    }
    return kept.marks;
}

std::optional<int> LineIndex::line(qsizetype startingAt) const
{
    const int holding = lineHolding(startingAt);
    if (lineStart(holding) != startingAt)
        return std::nullopt;
    return holding;
}

} // namespace bw
