/*
 * Compares the document with the one last styled and turns the edit and the caret's move into
 * scopes of whole lines. dirtyScopes() answers those scopes, or nothing when a full pass is
 * needed. carriedAcross() shifts the old result and drops what the edit or a scope covers, then
 * style() runs once per scope and its pieces are merged in. The styled members describe the last
 * pass, so restyle() sets them only after both helpers have read them.
 */
#include "styling/IncrementalStyler.h"

#include "document/ReferenceDefinition.h"
#include "platform/AttributedText.h"
#include "styling/MarkdownStyler.h"

#include <algorithm>
#include <limits>

namespace bw {

namespace {

// A block recognised by kind and extent, so that an unchanged block of the old document is found
// again in the new one.
struct BlockKey {
    BlockKind kind;
    qsizetype location;
    qsizetype length;
    friend bool operator==(const BlockKey&, const BlockKey&) = default;
};

// The last line start at or before the position. With starts 0, 5 and 9, both 5 and 7 answer 5,
// since upper_bound steps past a start equal to the position.
qsizetype lineStart(const LineIndex& index, qsizetype position)
{
    const auto& starts = index.lineStarts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return after == starts.begin() ? 0 : *(after - 1);
}

} // namespace

IncrementalStyler::IncrementalStyler(std::shared_ptr<MarkdownStyler> styler)
    : styler(std::move(styler))
{
}

const StylingResult& IncrementalStyler::restyle(
    AttributedText& storage, const MarkdownDocument& document, std::optional<qsizetype> cursor)
{
    const qsizetype length = storage.length();
    std::optional<Edit> edit;
    // Equal texts leave the edit empty: then only the caret or the settings can have changed.
    if (styledDocument && styledDocument->text() != document.text()) {
        const auto changed = MarkdownDocument::changedRange(styledDocument->text(), document.text());
        edit = Edit{changed.start, changed.oldEnd, changed.newEnd};
    }

    const auto scopes = dirtyScopes(document, edit, cursor, length);
    if (!scopes) {
        result = style(storage, document, cursor, std::nullopt);
        lastRestyledRanges = {TextRange{0, length}};
    } else {
        // The old result is moved out here, so it must be assigned again below before anyone reads
        // it.
        StylingResult carried = carriedAcross(std::move(result), edit, *scopes);
        for (const TextRange scope : *scopes)
            carried.merge(style(storage, document, cursor, scope));
        carried.sortByLocation();
        result = std::move(carried);
        lastRestyledRanges = *scopes;
    }

    // Kept for the next call's comparison; setting these earlier would hide the very changes
    // dirtyScopes() looks for.
    styledDocument = document;
    styledCursor = cursor;
    styledTheme = styler->theme;
    styledDims = styler->dimsUnfocusedBlocks;
    styledDocumentURL = styler->documentURL;
    return result;
}

StylingResult IncrementalStyler::style(AttributedText& storage, const MarkdownDocument& document,
    std::optional<qsizetype> cursor, std::optional<TextRange> limit)
{
    // Spelling marks come from the spell checker, not the styler: they survive a restyle.
    std::vector<std::pair<SpellingState, TextRange>> marks;
    storage.enumerateAttribute(TextAttribute::spellingState, limit.value_or(TextRange{0, storage.length()}),
        [&](const TextAttributes& attributes, TextRange range) {
            if (attributes.spellingState)
                marks.emplace_back(*attributes.spellingState, range);
        });
    StylingResult styled = styler->applyStyles(storage, document, cursor, limit);
    // Only marks inside the limit were gathered, and only that stretch is styled, so marks
    // elsewhere need no restoring.
    for (const auto& [state, range] : marks) {
        TextAttributes mark;
        mark.spellingState = state;
        storage.addAttributes(mark, range);
    }
    return styled;
}

// The block holding the position, or else the nearest one before it, or the first when none comes
// before. With blocks 0 to 5 and 8 to 12, positions 5 and 6 answer 0, while 9 and 20 answer 1.
// Nothing is answered only when there are no blocks.
std::optional<size_t> IncrementalStyler::blockIndex(qsizetype position, const std::vector<BlockRange>& blocks)
{
    if (blocks.empty())
        return std::nullopt;
    // Blocks are sorted and apart, so their ends rise: the first block ending at or after the
    // position is the only one that can hold it.
    const auto holding = std::lower_bound(blocks.begin(), blocks.end(), position,
        [](const BlockRange& block, qsizetype p) { return block.utf16Range.max() < p; });
    if (holding != blocks.end() && holding->utf16Range.location <= position)
        return size_t(holding - blocks.begin());
    if (holding == blocks.begin())
        return 0;
    return size_t(holding - blocks.begin() - 1);
}

std::optional<std::vector<TextRange>> IncrementalStyler::dirtyScopes(const MarkdownDocument& document,
    const std::optional<Edit>& edit, std::optional<qsizetype> cursor, qsizetype length) const
{
    // The first pass has no styled document, and a changed setting can alter the look of any
    // block, so neither can build on the old result.
    if (!styledDocument || !styledTheme || !(*styledTheme == styler->theme) || styledDocumentURL != styler->documentURL
        || styledDims != styler->dimsUnfocusedBlocks)
        return std::nullopt;
    const std::vector<BlockRange>& blocks = document.blockRanges();
    // Gaining or losing the caret altogether also asks for a full pass; a mere move does not.
    if (blocks.empty() || length == 0 || cursor.has_value() != styledCursor.has_value())
        return std::nullopt;

    const size_t count = blocks.size();
    std::vector<bool> dirty(count, false);
    std::optional<qsizetype> oldCaret = styledCursor;

    if (edit) {
        // The old blocks that the edit did not touch, with their new locations: sorted, since
        // those after the edit all moved by the same amount.
        std::vector<BlockKey> survivors;
        survivors.reserve(styledDocument->blockRanges().size());
        for (const BlockRange& old : styledDocument->blockRanges()) {
            const TextRange r = old.utf16Range;
            // Both tests are strict: a block that only touches the edit does not survive, because
            // text typed at its edge may belong to it. A block ending at 10 is dirty after an
            // insertion at 10.
            if (r.max() < edit->start)
                survivors.push_back({old.kind, r.location, r.length});
            else if (r.location > edit->oldEnd)
                survivors.push_back({old.kind, r.location + edit->delta(), r.length});
        }
        // Both lists rise by location, so the candidate only moves forward and one walk compares
        // them. After 3 characters inserted at 20, an old block {30, 8} is looked for at {33, 8};
        // it is kept if the kind agrees too.
        auto candidate = survivors.begin();
        for (size_t i = 0; i < count; ++i) {
            const BlockKey key{blocks[i].kind, blocks[i].utf16Range.location, blocks[i].utf16Range.length};
            while (candidate != survivors.end() && candidate->location < key.location)
                ++candidate;
            bool kept = false;
            for (auto same = candidate; same != survivors.end() && same->location == key.location; ++same)
                kept = kept || *same == key;
            if (!kept)
                dirty[i] = true;
        }
        // The nearest blocks on either side of the edit are marked even if they survived. An edit
        // in the gap between two blocks may leave both unchanged, and would otherwise mark
        // nothing.
        const auto after = std::find_if(blocks.begin(), blocks.end(),
            [&](const BlockRange& block) { return block.utf16Range.location >= edit->newEnd; });
        if (after != blocks.end())
            dirty[size_t(after - blocks.begin())] = true;
        const auto before = std::find_if(blocks.rbegin(), blocks.rend(),
            [&](const BlockRange& block) { return block.utf16Range.max() <= edit->start; });
        if (before != blocks.rend())
            dirty[size_t(blocks.rend() - before) - 1] = true;

        // The old caret is brought into the new text before its block is looked up. With an edit
        // from 10 to 14 that now ends at 11, a caret at 12 goes to 11 and one at 20 goes to 17.
        if (oldCaret) {
            if (*oldCaret > edit->start && *oldCaret < edit->oldEnd)
                oldCaret = edit->newEnd;
            else if (*oldCaret >= edit->oldEnd)
                *oldCaret += edit->delta();
        }
    }
    for (const auto caret : {oldCaret, cursor})
        if (caret)
            if (const auto index = blockIndex(*caret, blocks))
                dirty[*index] = true;

    // Widening writes to a copy and reads the original, so each dirty block adds just its direct
    // neighbours. In a single list, the mark set on the next block would spread on to the last
    // one.
    std::vector<bool> widened = dirty;
    for (size_t i = 0; i < count; ++i) {
        if (!dirty[i])
            continue;
        if (i > 0)
            widened[i - 1] = true;
        if (i + 1 < count)
            widened[i + 1] = true;
    }
    // Above half of the blocks, a full pass is taken. One dirty block in the middle of five widens
    // to three, and 6 > 5 styles everything; among six blocks, 6 > 6 fails and the pass stays
    // partial.
    if (2 * size_t(std::count(widened.begin(), widened.end(), true)) > count)
        return std::nullopt;

    const LineIndex& lines = document.lineIndex();
    const auto startOfLine = [&](qsizetype position) { return lineStart(lines, position); };
    std::vector<TextRange> scopes;
    for (size_t i = 0; i < count;) {
        if (!widened[i]) {
            ++i;
            continue;
        }
        size_t first = i;
        size_t last = i;
        while (last + 1 < count && widened[last + 1])
            ++last;
        // Set before the scope grows over shared lines, so the next scope may start inside this
        // one; the union below joins them.
        i = last + 1;
        // Blocks that share a line go into one scope.
        while (first > 0 && blocks[first - 1].utf16Range.max() > startOfLine(blocks[first].utf16Range.location))
            --first;
        while (last + 1 < count && blocks[last].utf16Range.max() > startOfLine(blocks[last + 1].utf16Range.location))
            ++last;
        // The outermost blocks take in the text before the first and after the last. Elsewhere a
        // scope runs up to the line of the next block, so the gap after its last block is styled
        // with it.
        const qsizetype start = first == 0 ? 0 : startOfLine(blocks[first].utf16Range.location);
        const qsizetype end = last + 1 == count ? length : startOfLine(blocks[last + 1].utf16Range.location);
        if (start >= end)
            continue;
        // Joining scopes that touch or overlap keeps the list sorted and apart, so no text is
        // styled twice in one pass.
        if (!scopes.empty() && scopes.back().max() >= start)
            scopes.back() = scopes.back().unionWith({start, end - start});
        else
            scopes.push_back({start, end - start});
    }

    // A definition can change links far outside its own scope. The new text shows one that was
    // added or altered, the old text one that was removed, so both are searched.
    if (edit) {
        const QString& oldText = styledDocument->text();
        for (const TextRange scope : scopes) {
            if (ReferenceDefinition::occursIn(document.text(), scope))
                return std::nullopt;
            // The scope's counterpart in the old text; an edge inside the edit goes to its edge.
            const auto back = [&](qsizetype position, qsizetype inside) {
                // With an edit from 10 to 14 that now ends at 11, the scope from 8 to 20 maps back
                // to 8 to 23. A start inside the edit goes to 10 and an end inside it to 14, so
                // the replaced text is covered.
                if (position <= edit->start)
                    return position;
                return position < edit->newEnd ? inside : position - edit->delta();
            };
            const qsizetype oldStart = back(scope.location, edit->start);
            const qsizetype oldEnd = std::min(back(scope.max(), edit->oldEnd), oldText.size());
            if (ReferenceDefinition::occursIn(oldText, {oldStart, std::max<qsizetype>(0, oldEnd - oldStart)}))
                return std::nullopt;
        }
    }
    // Empty, not absent, when nothing is dirty, as on a repeated pass with neither edit nor caret;
    // the carried result then stands as it is.
    return scopes;
}

namespace {

// Moves an item's range across the edit; nothing when the edit or a restyled scope covers it.
struct Carrier {
    qsizetype start;
    qsizetype oldEnd;
    qsizetype delta;
    // Held by reference, so a carrier must not outlive the scopes it was given.
    const std::vector<TextRange>& scopes;

    std::optional<TextRange> carried(TextRange range) const
    {
        // With an edit from 10 to 14 and a delta of -3, {4, 6} stays, {14, 2} becomes {11, 2}, and
        // {9, 3} is dropped because it reaches into the edit.
        if (range.max() > start) {
            if (range.location < oldEnd)
                return std::nullopt;
            range.location += delta;
        }
        // Scopes are positions in the new text, so the range is tested after its shift. An empty
        // range is judged by its location.
        for (const TextRange scope : scopes) {
            if (scope.isEmpty())
                continue;
            if (range.intersects(scope) || (range.isEmpty() && scope.contains(range.location)))
                return std::nullopt;
        }
        return range;
    }

    // Packs the kept items to the front in their old order, then cuts off the rest. The accessor
    // must return a reference into the item, since the moved range is written through it.
    template <typename T, typename RangeOf> void carry(std::vector<T>& items, RangeOf rangeOf) const
    {
        auto kept = items.begin();
        for (T& item : items) {
            TextRange& range = rangeOf(item);
            const auto moved = carried(range);
            if (!moved)
                continue;
            range = *moved;
            *kept++ = std::move(item);
        }
        items.erase(kept, items.end());
    }
};

// The accessor for lists whose items are plain ranges.
TextRange& itself(TextRange& range)
{
    return range;
}

} // namespace

StylingResult IncrementalStyler::carriedAcross(
    StylingResult carried, const std::optional<Edit>& edit, const std::vector<TextRange>& scopes) const
{
    if (!styledDocument)
        return {};
    // Without an edit, the start lies beyond any range, so nothing shifts and only the scopes drop
    // items.
    constexpr qsizetype far = std::numeric_limits<qsizetype>::max();
    const Carrier carrier{edit ? edit->start : far, edit ? edit->oldEnd : far, edit ? edit->delta() : 0, scopes};

    carrier.carry(carried.hiddenRanges, itself);
    auto keptElement = carried.inlineElements.begin();
    // An element has two ranges, which carry() cannot move together. The full range decides, and
    // the content range shifts by the same distance.
    for (InlineElement& element : carried.inlineElements) {
        const auto moved = carrier.carried(element.fullRange);
        if (!moved)
            continue;
        element.contentRange.location += moved->location - element.fullRange.location;
        element.fullRange = *moved;
        *keptElement++ = element;
    }
    carried.inlineElements.erase(keptElement, carried.inlineElements.end());
    carrier.carry(carried.checkboxes, [](Checkbox& box) -> TextRange& { return box.hitRange; });
    carrier.carry(carried.thematicBreaks, itself);
    carrier.carry(carried.pageBreaks, itself);
    carrier.carry(carried.codeRanges, itself);
    carrier.carry(carried.codeBlockBackgrounds, itself);
    carrier.carry(carried.tableRules, [](TableRule& rule) -> TextRange& { return rule.range; });
    carrier.carry(carried.math, [](MathPlacement& placement) -> TextRange& { return placement.range; });
    carrier.carry(carried.callouts, [](CalloutBox& box) -> TextRange& { return box.range; });
    carrier.carry(carried.images, [](ImagePlacement& placement) -> TextRange& { return placement.range; });

    // Keys move in place: the nodes are taken out, renumbered and put back in order.
    auto& substitutions = carried.glyphSubstitutions;
    std::vector<std::map<qsizetype, char16_t>::node_type> moving;
    for (auto it = substitutions.begin(); it != substitutions.end();) {
        // Each key is tested as a range of one character.
        const auto moved = carrier.carried({it->first, 1});
        if (!moved) {
            it = substitutions.erase(it);
        } else if (moved->location != it->first) {
            // The iterator steps on before its node is taken out, which would otherwise leave it
            // unusable for the loop.
            auto node = substitutions.extract(it++);
            node.key() = moved->location;
            moving.push_back(std::move(node));
        } else {
            ++it;
        }
    }
    // Put back only after all have left: with a delta of 1, key 20 would collide with an unmoved
    // 21. The moved keys are in order and lie after those that stayed, so the end is the right
    // hint.
    for (auto& node : moving)
        substitutions.insert(substitutions.end(), std::move(node));

    // The focus range follows the edit like the items above, but is not dropped for meeting a
    // scope.
    if (carried.focusRange && carried.focusRange->max() > carrier.start) {
        if (carried.focusRange->location < carrier.oldEnd)
            carried.focusRange.reset();
        else
            carried.focusRange->location += carrier.delta;
    }
    return carried;
}

} // namespace bw
