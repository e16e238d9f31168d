#include "document/LineIndex.h"

#include <QStringView>

#include <algorithm>

namespace bw {

namespace {

bool holdsWideUnit(const char16_t* begin, const char16_t* end)
{
    char16_t all = 0;
    for (const char16_t* p = begin; p < end; ++p)
        all |= *p;
    return all > 0x7F;
}

} // namespace

LineIndex::LineIndex(const QString& text)
{
    auto data = std::make_shared<Data>();
    data->text = text;
    data->length = text.size();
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
    while (position < end && counted < bytes) {
        const char16_t unit = units[position++];
        if (unit < 0x80) {
            counted += 1;
        } else if (QChar::isHighSurrogate(unit) && position < end && QChar::isLowSurrogate(units[position])) {
            // A column inside a four-byte character resolves past all of it, never between its halves.
            counted += 4;
            ++position;
        } else if (unit < 0x800 || QChar::isSurrogate(unit)) {
            counted += 2;
        } else {
            counted += 3;
        }
    }
    return std::min(end, position + std::max<qsizetype>(bytes - counted, 0));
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
