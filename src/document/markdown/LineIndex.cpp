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

// An update copies the chunks it touches and the chunk table: chunks this long keep both small.
constexpr size_t preferredChunk = 512;
// A stretch rebuilt shorter than this takes in the chunk after it, so that deletions do not leave
// a trail of tiny chunks.
constexpr int smallestChunk = int(preferredChunk / 4);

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
    Lines lines;
    lines.starts.reserve(size_t(text.size() / 40 + 8));
    lines.wide.reserve(lines.starts.capacity());
    scanLines(text, 0, std::nullopt, lines);
    appendChunks(*data, std::move(lines));
    m_data = std::move(data);
}

void LineIndex::scanLines(const QString& text, qsizetype start, std::optional<qsizetype> stop, Lines& lines)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const QStringView view(text);
    while (true) {
        lines.starts.push_back(start);
        const qsizetype lineFeed = view.indexOf(u'\n', start);
        lines.wide.push_back(holdsWideUnit(units + start, units + (lineFeed < 0 ? text.size() : lineFeed)));
        if (lineFeed < 0)
            return;
        start = lineFeed + 1;
        if (stop && start == *stop)
            return;
    }
}

void LineIndex::appendChunks(Data& data, Lines lines)
{
    const size_t count = lines.starts.size();
    if (count == 0)
        return;
    const size_t pieces = std::max<size_t>(1, (count + preferredChunk / 2) / preferredChunk);
    for (size_t piece = 0; piece < pieces; ++piece) {
        const auto begin = std::ptrdiff_t(count * piece / pieces);
        const auto end = std::ptrdiff_t(count * (piece + 1) / pieces);
        auto chunk = std::make_shared<Lines>();
        chunk->starts.assign(lines.starts.begin() + begin, lines.starts.begin() + end);
        chunk->wide.assign(lines.wide.begin() + begin, lines.wide.begin() + end);
        data.chunks.push_back({std::move(chunk), data.lineCount, 0});
        data.lineCount += int(end - begin);
    }
}

LineIndex LineIndex::updated(const QString& newText, const TextChange& change) const
{
    const Data& old = *m_data;
    const std::vector<Chunk>& chunks = old.chunks;
    // 0-based: the lines [first, last] are scanned again.
    const int first = lineHolding(change.range.location) - 1;
    const int last = lineHolding(change.oldEnd()) - 1;
    const qsizetype delta = change.changeInLength();
    // Past the change the texts agree, so the line feed ending the old line of the change's end
    // ends the new line of its new end.
    const bool linesAfter = last + 1 < old.lineCount;
    Lines scanned;
    scanLines(newText, lineStart(first + 1), linesAfter ? std::optional(lineStart(last + 2) + delta) : std::nullopt,
        scanned);

    // The chunks [from, to) holding the scanned lines are rebuilt, with a small neighbour taken in.
    const size_t from = chunkHolding(first);
    size_t to = chunkHolding(last) + 1;
    const auto endOf = [&](size_t chunk) { return chunks[chunk].first + int(chunks[chunk].lines->starts.size()); };
    if (first - chunks[from].first + int(scanned.starts.size()) + endOf(to - 1) - last - 1 < smallestChunk
        && to < chunks.size())
        ++to;
    Lines stretch;
    stretch.starts.reserve(size_t(endOf(to - 1) - chunks[from].first) + scanned.starts.size());
    stretch.wide.reserve(stretch.starts.capacity());
    const auto copyLines = [&](const Chunk& chunk, int begin, int end, qsizetype shift) {
        const Lines& lines = *chunk.lines;
        for (int i = begin - chunk.first; i < end - chunk.first; ++i) {
            stretch.starts.push_back(lines.starts[size_t(i)] + chunk.shift + shift);
            stretch.wide.push_back(lines.wide[size_t(i)]);
        }
    };
    copyLines(chunks[from], chunks[from].first, first, 0);
    stretch.starts.insert(stretch.starts.end(), scanned.starts.begin(), scanned.starts.end());
    stretch.wide.insert(stretch.wide.end(), scanned.wide.begin(), scanned.wide.end());
    for (size_t chunk = chunkHolding(last); chunk < to; ++chunk)
        copyLines(chunks[chunk], std::max(last + 1, chunks[chunk].first), endOf(chunk), delta);

    auto data = newData(newText);
    data->chunks.reserve(chunks.size() + 2);
    data->chunks.assign(chunks.begin(), chunks.begin() + std::ptrdiff_t(from));
    data->lineCount = chunks[from].first;
    appendChunks(*data, std::move(stretch));
    for (size_t i = to; i < chunks.size(); ++i) {
        Chunk chunk = chunks[i];
        chunk.first = data->lineCount;
        chunk.shift += delta;
        data->lineCount += int(chunk.lines->starts.size());
        data->chunks.push_back(std::move(chunk));
    }
    return LineIndex(std::move(data));
}

size_t LineIndex::chunkHolding(int index) const
{
    const auto& chunks = m_data->chunks;
    const auto after = std::upper_bound(
        chunks.begin(), chunks.end(), index, [](int i, const Chunk& chunk) { return i < chunk.first; });
    return size_t(after - chunks.begin()) - 1;
}

qsizetype LineIndex::lineStart(int line) const
{
    const Chunk& chunk = m_data->chunks[chunkHolding(line - 1)];
    return chunk.lines->starts[size_t(line - 1 - chunk.first)] + chunk.shift;
}

int LineIndex::lineHolding(qsizetype offset) const
{
    const auto& chunks = m_data->chunks;
    const auto after = std::upper_bound(chunks.begin(), chunks.end(), offset,
        [](qsizetype o, const Chunk& chunk) { return o < chunk.lines->starts.front() + chunk.shift; });
    if (after == chunks.begin())
        return 1;
    const Chunk& chunk = *(after - 1);
    const auto& starts = chunk.lines->starts;
    return chunk.first + int(std::upper_bound(starts.begin(), starts.end(), offset - chunk.shift) - starts.begin());
}

void LineIndex::releaseText()
{
    if (m_data.use_count() == 1)
        m_data->text = QString();
}

bool LineIndex::isWideLine(int line) const
{
    if (line < 1 || line > m_data->lineCount)
        return false;
    const Chunk& chunk = m_data->chunks[chunkHolding(line - 1)];
    return chunk.lines->wide[size_t(line - 1 - chunk.first)];
}

std::optional<qsizetype> LineIndex::offset(int line, int column) const
{
    const Data& data = *m_data;
    if (data.length == 0 || line < 1 || line > data.lineCount)
        return std::nullopt;
    const Chunk& chunk = data.chunks[chunkHolding(line - 1)];
    const auto inChunk = size_t(line - 1 - chunk.first);
    const qsizetype start = chunk.lines->starts[inChunk] + chunk.shift;
    const qsizetype end = line == data.lineCount   ? data.length
        : inChunk + 1 < chunk.lines->starts.size() ? chunk.lines->starts[inChunk + 1] + chunk.shift
                                                   : lineStart(line + 1);
    const qsizetype bytes = std::max(column - 1, 0);
    if (!chunk.lines->wide[inChunk])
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
