/*
 * Turns line and column positions into UTF-16 offsets and line starts back into line numbers. The
 * index holds each line's start and whether the line has a unit outside ASCII, two lists that must
 * keep the same length. Building it reads the whole text; updated makes a new index from an old
 * one by reading only the lines a change touched and shifting the rest, and leaves the old index
 * as it was.
 */
#include "document/LineIndex.h"

#include <QStringView>

#include <algorithm>

namespace bw {

namespace {

// The units are merged with OR, and the result exceeds 0x7F exactly when one of them has a bit
// above the lowest seven.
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
    // Runs once more than there are line feeds, so an empty text has one line and "a\n" has two,
    // the second empty.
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
    // The last start not beyond the position marks its line. With starts 0, 3 and 6, position 3
    // finds index 2 and so line index 1; the first start is 0, so the subtraction can't go below
    // the first line.
    const size_t first = size_t(std::upper_bound(starts.begin(), starts.end(), change.range.location) - starts.begin()) - 1;
    const size_t last = size_t(std::upper_bound(starts.begin(), starts.end(), change.oldEnd()) - starts.begin()) - 1;
    const qsizetype delta = change.changeInLength();
    // Past the change the texts agree, so the line feed ending the old line of the change's end
    // ends the new line of its new end.
    const qsizetype scanEnd = last + 1 < starts.size() ? starts[last + 1] + delta : newText.size();

    auto data = std::make_shared<Data>();
    data->text = newText;
    data->length = newText.size();
    data->lineStarts.reserve(starts.size() + 8);
    // The first touched line keeps its start but not its flag, since its contents may have
    // changed; the loop below sets that flag anew.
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
        // The start reached here is the first one copied below, so adding it now would list it
        // twice. Putting "x\n" at 1 into "ab\ncd\nef" shifts by 2: the scan adds 3, stops at 5,
        // and the copies add 5 and 8.
        if (linesAfter && start == scanEnd)
            break;
        data->lineStarts.push_back(start);
    }
    if (linesAfter) {
        for (size_t i = last + 1; i < starts.size(); ++i)
            data->lineStarts.push_back(starts[i] + delta);
        // Flags of later lines are copied as they are, because a shift moves those lines without
        // changing their units.
        data->wideLines.insert(data->wideLines.end(), old.wideLines.begin() + qsizetype(last) + 1, old.wideLines.end());
    }
    return LineIndex(std::move(data));
}

bool LineIndex::isWideLine(int line) const
{
    return line >= 1 && line <= int(m_data->wideLines.size()) && m_data->wideLines[line - 1];
}

std::optional<qsizetype> LineIndex::offset(int line, int column) const
{
    const Data& data = *m_data;
    // Lines count from 1, and an empty text gives no offset even for its first line.
    if (data.length == 0 || line < 1 || line > int(data.lineStarts.size()))
        return std::nullopt;
    const qsizetype start = data.lineStarts[line - 1];
    const qsizetype end = line < int(data.lineStarts.size()) ? data.lineStarts[line] : data.length;
    // Columns count UTF-8 bytes from 1, and anything below 1 is read as the line's start.
    const qsizetype bytes = std::max(column - 1, 0);
    // In an ASCII line a byte is a unit, so the column is added directly; a column too large stops
    // at the next line's start or the text's end.
    if (!data.wideLines[line - 1])
        return std::min(end, start + bytes);
    const char16_t* units = reinterpret_cast<const char16_t*>(data.text.utf16());
    qsizetype position = start;
    qsizetype counted = 0;
    // In "aéb" column 4 lies 3 bytes in: "a" counts 1 and "é" 2, which leaves the position at 2,
    // on the "b".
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
    // The count may have passed the wanted bytes inside a wide character, and the lower bound of 0
    // then keeps the position from moving back.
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
