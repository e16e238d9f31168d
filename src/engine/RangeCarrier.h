#pragma once

#include "text/PositionedList.h"
#include "text/TextChange.h"
#include "text/TextRange.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace bw {

// Moves items' ranges across an edit in place: an item the edit or a restyled scope covers is
// dropped, those after it move by the edit's change in length.
struct RangeCarrier {
    enum class Order { byLocation, none };
    static constexpr auto unshifted = [](auto&, qsizetype) {};

    qsizetype start;
    qsizetype oldEnd;
    qsizetype delta;
    const std::vector<TextRange>& scopes;

    // Without an edit nothing moves.
    static RangeCarrier across(const std::optional<TextChange>& edit, const std::vector<TextRange>& scopes)
    {
        constexpr qsizetype far = std::numeric_limits<qsizetype>::max();
        return {
            edit ? edit->range.location : far, edit ? edit->oldEnd() : far, edit ? edit->changeInLength() : 0, scopes};
    }

    // Nothing when the edit touched the range.
    std::optional<TextRange> acrossEdit(TextRange range) const
    {
        if (range.max() > start) {
            if (range.location < oldEnd)
                return std::nullopt;
            range.location += delta;
        }
        return range;
    }

    // A range that starts before the edit and reaches its end grows with it, as a block does that
    // is typed into at its end; any other as acrossEdit().
    std::optional<TextRange> holdingEdit(TextRange range) const
    {
        if (range.location < start && range.max() >= oldEnd)
            return TextRange{range.location, range.length + delta};
        return acrossEdit(range);
    }

    bool inScopes(TextRange range) const
    {
        // Scopes are sorted: most entries lie wholly before the first or after the last.
        if (scopes.empty() || range.max() < scopes.front().location || range.location > scopes.back().max())
            return false;
        return std::any_of(scopes.begin(), scopes.end(), [&](TextRange scope) {
            return !scope.isEmpty() && (range.intersects(scope) || (range.isEmpty() && scope.contains(range.location)));
        });
    }

    std::optional<TextRange> carried(TextRange range) const
    {
        const auto moved = acrossEdit(range);
        return moved && !inScopes(*moved) ? moved : std::nullopt;
    }

    // Ranges ending before this neither move nor meet a scope.
    qsizetype untouchedBefore() const { return scopes.empty() ? start : std::min(start, scopes.front().location); }

    // Ranges starting after this neither move nor meet a scope: without an edit, that is past the
    // last scope, so a slice of a pass looks at its own part of the result only.
    qsizetype untouchedAfter() const
    {
        constexpr qsizetype far = std::numeric_limits<qsizetype>::max();
        return delta != 0 || oldEnd != far || scopes.empty() ? far : scopes.back().max();
    }

    // Ranges starting after this lie past the edit and every scope: they only move by delta.
    qsizetype movedOnlyAfter() const { return scopes.empty() ? oldEnd : std::max(oldEnd, scopes.back().max() - delta); }

    // Unless told they are not, the items are sorted by location, as every pass leaves them.
    // shift moves what else an item holds along with its range. The items a scope will style
    // again go to scoped, when given, moved across the edit.
    template <typename T, typename RangeOf, typename Shift = decltype(unshifted)>
    void carry(std::vector<T>& items, RangeOf rangeOf, Order order = Order::byLocation, Shift shift = {},
        std::vector<T>* scoped = nullptr) const
    {
        const qsizetype untouched = untouchedBefore();
        auto kept = std::find_if(items.begin(), items.end(), [&](T& item) { return rangeOf(item).max() >= untouched; });
        const auto rest = order == Order::none
            ? items.end()
            : std::upper_bound(kept, items.end(), untouchedAfter(),
                [&](qsizetype position, T& item) { return position < rangeOf(item).location; });
        const auto movedOnly = order == Order::none
            ? rest
            : std::upper_bound(kept, rest, movedOnlyAfter(),
                [&](qsizetype position, T& item) { return position < rangeOf(item).location; });
        for (auto item = kept; item != movedOnly; ++item) {
            TextRange& range = rangeOf(*item);
            const auto moved = acrossEdit(range);
            if (moved && scoped && inScopes(*moved)) {
                shift(*item, moved->location - range.location);
                range = *moved;
                scoped->push_back(std::move(*item));
                continue;
            }
            if (!moved || inScopes(*moved))
                continue;
            shift(*item, moved->location - range.location);
            range = *moved;
            if (kept != item)
                *kept = std::move(*item);
            ++kept;
        }
        for (auto item = movedOnly; item != rest; ++item) {
            shift(*item, delta);
            rangeOf(*item).location += delta;
        }
        if (kept != movedOnly)
            kept = std::move(movedOnly, rest, kept);
        else
            kept = rest;
        items.erase(kept, rest);
    }

    static constexpr auto neverReplaces = [](const auto&, const auto&) { return false; };

    // carry() followed by merging the fresh entries in, as StylingResult::mergeInOrder would, on a
    // chunked list: the stretch the edit and the scopes touch is rebuilt apart and the chunks after
    // it take the edit's change in length as their shift, so the cost follows the stretch and not
    // the entries after it. The fresh entries come in order by location, and a fresh entry takes
    // the place of a carried one at its location when replaces says so.
    template <typename T, typename RangeOf, typename MoveBy, size_t n, typename Replaces = decltype(neverReplaces)>
    void carryMerging(PositionedList<T, RangeOf, MoveBy, n>& items, std::vector<T> fresh,
        PositionedList<T, RangeOf, MoveBy, n>* scoped = nullptr, Replaces replaces = {}) const
    {
        const RangeOf rangeOf;
        const size_t zone = items.firstReaching(untouchedBefore());
        const size_t rest = items.firstAfter(untouchedAfter(), zone, items.size());
        const size_t tail = items.firstAfter(movedOnlyAfter(), zone, rest);

        std::vector<T> kept;
        const auto zoneStart = items.begin() + std::ptrdiff_t(zone);
        for (auto read = zoneStart; read != zoneStart + std::ptrdiff_t(tail - zone); ++read) {
            T item = *read;
            const TextRange range = rangeOf(item);
            const auto moved = acrossEdit(range);
            if (!moved)
                continue;
            const bool rescoped = inScopes(*moved);
            if (rescoped && !scoped)
                continue;
            MoveBy{}(item, moved->location - range.location);
            if (rescoped)
                scoped->push_back(std::move(item));
            else
                kept.push_back(std::move(item));
        }
        const auto nextLocation = [&]() -> std::optional<qsizetype> {
            if (tail != rest)
                return rangeOf(items[tail]).location + delta;
            if (rest != items.size())
                return rangeOf(items[rest]).location;
            return std::nullopt;
        }();
        const bool fits = fresh.empty()
            || ((zone == 0
                    || (rangeOf(items[zone - 1]).location <= rangeOf(fresh.front()).location
                        && !replaces(items[zone - 1], fresh.front())))
                && (!nextLocation || rangeOf(fresh.back()).location < *nextLocation));
        if (fits)
            kept = merged(std::move(kept), std::move(fresh), rangeOf, replaces);
        // Past rest nothing moves, and then the edit moves nothing either: delta is 0.
        items.splice(zone, tail, std::move(kept), delta);
        if (fits)
            return;
        for (T& entry : fresh) {
            const size_t at = items.firstAfter(rangeOf(entry).location);
            const bool replacing = at != 0 && replaces(items[at - 1], entry);
            items.splice(replacing ? at - 1 : at, at, {std::move(entry)}, 0);
        }
    }

private:
    // Both lists in order by location; of equal locations the carried entries come first.
    template <typename T, typename RangeOf, typename Replaces>
    static std::vector<T> merged(std::vector<T> carried, std::vector<T> fresh, RangeOf rangeOf, Replaces replaces)
    {
        if (carried.empty())
            return fresh;
        if (fresh.empty())
            return carried;
        std::vector<T> result;
        result.reserve(carried.size() + fresh.size());
        auto next = carried.begin();
        for (T& entry : fresh) {
            for (; next != carried.end() && rangeOf(*next).location <= rangeOf(entry).location; ++next)
                if (!replaces(*next, entry))
                    result.push_back(std::move(*next));
            result.push_back(std::move(entry));
        }
        std::move(next, carried.end(), std::back_inserter(result));
        return result;
    }
};

} // namespace bw
