#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <algorithm>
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
};

} // namespace bw
