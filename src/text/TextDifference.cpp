#include "text/TextDifference.h"

#include <algorithm>
#include <cstring>

namespace bw {

namespace {

// Compared a chunk at a time first: most of two texts that differ in one place is alike.
constexpr qsizetype chunk = 4096;

qsizetype commonPrefix(const char16_t* a, const char16_t* b, qsizetype length)
{
    qsizetype start = 0;
    while (start < length) {
        const qsizetype count = std::min(chunk, length - start);
        if (std::memcmp(a + start, b + start, size_t(count) * sizeof(char16_t)) == 0) {
            start += count;
            continue;
        }
        while (a[start] == b[start])
            ++start;
        break;
    }
    return start;
}

qsizetype commonSuffix(const char16_t* aEnd, const char16_t* bEnd, qsizetype length)
{
    qsizetype suffix = 0;
    while (suffix < length) {
        const qsizetype count = std::min(chunk, length - suffix);
        if (std::memcmp(aEnd - suffix - count, bEnd - suffix - count, size_t(count) * sizeof(char16_t)) == 0) {
            suffix += count;
            continue;
        }
        while (aEnd[-suffix - 1] == bEnd[-suffix - 1])
            ++suffix;
        break;
    }
    return suffix;
}

} // namespace

TextChange TextDifference::changeBetween(const QString& oldText, const QString& newText)
{
    const auto* a = reinterpret_cast<const char16_t*>(oldText.utf16());
    const auto* b = reinterpret_cast<const char16_t*>(newText.utf16());
    const qsizetype start = commonPrefix(a, b, std::min(oldText.size(), newText.size()));
    // The suffix never reaches into the prefix.
    const qsizetype limit = std::min(oldText.size(), newText.size()) - start;
    const qsizetype suffix = commonSuffix(a + oldText.size(), b + newText.size(), limit);
    return {{start, newText.size() - suffix - start}, oldText.size() - suffix - start, 0, true};
}

TextDifference TextDifference::between(const QString& from, const QString& text)
{
    TextDifference difference;
    const TextChange change = changeBetween(from, text);
    if (change.range.length > 0 || change.oldLength > 0)
        difference.m_places.push_back({change.range, from.mid(change.range.location, change.oldLength)});
    return difference;
}

void TextDifference::note(const TextBeforeChange& before, const TextChange& change, const QString& after)
{
    const qsizetype start = change.range.location;
    const qsizetype oldEnd = change.oldEnd();
    // The places the change touches, in the text before it, become one with it.
    const auto first = std::find_if(
        m_places.begin(), m_places.end(), [&](const Place& place) { return place.range.max() >= start; });
    const auto last
        = std::find_if(first, m_places.end(), [&](const Place& place) { return place.range.location > oldEnd; });
    Place merged;
    qsizetype from = start;
    qsizetype to = oldEnd;
    if (first != last) {
        from = std::min(from, first->range.location);
        to = std::max(to, (last - 1)->range.max());
    }
    if (last - first == 1 && from == first->range.location && to == first->range.max()) {
        // Inside one place (typing on): what the first text held there stays as it is.
        merged.was = std::move(first->was);
    } else {
        // What the first text held over [from, to): the places' old text, and between them the
        // characters no change has touched.
        qsizetype at = from;
        for (auto place = first; place != last; ++place) {
            merged.was += before.mid({at, place->range.location - at});
            merged.was += place->was;
            at = place->range.max();
        }
        merged.was += before.mid({at, to - at});
    }
    merged.range = {from, to - from + change.changeInLength()};

    for (auto place = last; place != m_places.end(); ++place)
        place->range.location += change.changeInLength();
    const auto next = m_places.erase(first, last);
    // Compared whole, never trimmed: a place keeps every character its changes touched, so that
    // undoing them in any grouping finds it as it was.
    if (QStringView(after).sliced(merged.range.location, merged.range.length) != merged.was)
        m_places.insert(next, std::move(merged));
}

} // namespace bw
