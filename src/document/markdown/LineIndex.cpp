#include "document/markdown/LineIndex.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <iterator>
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
    data->lineStarts.reserve(text.size() / 40 + 8);
    data->lineStarts.push_back(0);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const QStringView view(text);
    qsizetype start = 0;
    while (true) {
        const qsizetype lineFeed = view.indexOf(u'\n', start);
        const qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
        data->wideLines.push_back(holdsWideUnit(units + start, units + end));
        if (lineFeed < 0)
            break;
        start = lineFeed + 1;
        data->lineStarts.push_back(start);
    }
    m_data = std::move(data);
}

LineIndex LineIndex::updated(const QString& newText, const TextChange& change) const
{
    const Data& old = *m_data;
    const auto& starts = old.lineStarts;
    const size_t first = size_t(std::upper_bound(starts.begin(), starts.end(), change.range.location) - starts.begin()) - 1;
    const size_t last = size_t(std::upper_bound(starts.begin(), starts.end(), change.oldEnd()) - starts.begin()) - 1;
    const qsizetype delta = change.changeInLength();
    // Past the change the texts agree, so the line feed ending the old line of the change's end
    // ends the new line of its new end.
    const qsizetype scanEnd = last + 1 < starts.size() ? starts[last + 1] + delta : newText.size();

    auto data = newData(newText);
    data->lineStarts.reserve(starts.size() + 8);
    data->lineStarts.assign(starts.begin(), starts.begin() + qsizetype(first) + 1);
    data->wideLines.assign(old.wideLines.begin(), old.wideLines.begin() + qsizetype(first));
    const char16_t* units = reinterpret_cast<const char16_t*>(newText.utf16());
    const QStringView view(newText);
    const bool linesAfter = last + 1 < starts.size();
    qsizetype start = starts[first];
    while (true) {
        const qsizetype lineFeed = view.indexOf(u'\n', start);
        data->wideLines.push_back(holdsWideUnit(units + start, units + (lineFeed < 0 ? newText.size() : lineFeed)));
        if (lineFeed < 0)
            break;
        start = lineFeed + 1;
        if (linesAfter && start == scanEnd)
            break;
        data->lineStarts.push_back(start);
    }
    if (linesAfter) {
        std::transform(starts.begin() + qsizetype(last) + 1, starts.end(), std::back_inserter(data->lineStarts),
            [delta](qsizetype start) { return start + delta; });
        data->wideLines.insert(data->wideLines.end(), old.wideLines.begin() + qsizetype(last) + 1, old.wideLines.end());
    }
    return LineIndex(std::move(data));
}

void LineIndex::releaseText()
{
    if (m_data.use_count() == 1)
        m_data->text = QString();
}

bool LineIndex::isWideLine(int line) const
{
    return line >= 1 && line <= int(m_data->wideLines.size()) && m_data->wideLines[line - 1];
}

std::optional<qsizetype> LineIndex::offset(int line, int column) const
{
    const Data& data = *m_data;
    if (data.length == 0 || line < 1 || line > int(data.lineStarts.size()))
        return std::nullopt;
    const qsizetype start = data.lineStarts[line - 1];
    const qsizetype end = line < int(data.lineStarts.size()) ? data.lineStarts[line] : data.length;
    const qsizetype bytes = std::max(column - 1, 0);
    if (!data.wideLines[line - 1])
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
    const auto& starts = m_data->lineStarts;
    const auto it = std::lower_bound(starts.begin(), starts.end(), startingAt);
    if (it == starts.end() || *it != startingAt)
        return std::nullopt;
    return int(it - starts.begin()) + 1;
}

} // namespace bw
