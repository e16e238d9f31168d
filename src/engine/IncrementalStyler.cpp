#include "engine/IncrementalStyler.h"

#include "engine/RangeCarrier.h"

#include "document/markdown/LinkReferences.h"
#include "styling/MarkdownStyler.h"
#include "text/AttributedText.h"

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

} // namespace

IncrementalStyler::IncrementalStyler(std::shared_ptr<MarkdownStyler> styler)
    : styler(std::move(styler))
{
}

std::vector<TextRange> IncrementalStyler::blockScopes(
    const MarkdownDocument& document, const std::vector<size_t>& marked, qsizetype length)
{
    const BlockList& blocks = document.blockRanges();
    const size_t count = blocks.size();
    const LineIndex& lines = document.lineIndex();
    const auto startOfLine = [&](qsizetype position) { return lines.startOfLineHolding(position); };
    std::vector<TextRange> scopes;
    for (size_t i = 0; i < marked.size();) {
        size_t first = marked[i];
        size_t last = first;
        while (++i < marked.size() && marked[i] == last + 1)
            ++last;
        // Blocks that share a line go into one scope.
        while (first > 0 && blocks[first - 1].utf16Range.max() > startOfLine(blocks[first].utf16Range.location))
            --first;
        while (last + 1 < count && blocks[last].utf16Range.max() > startOfLine(blocks[last + 1].utf16Range.location))
            ++last;
        const qsizetype start = first == 0 ? 0 : startOfLine(blocks[first].utf16Range.location);
        const qsizetype end = last + 1 == count ? length : startOfLine(blocks[last + 1].utf16Range.location);
        if (start >= end)
            continue;
        if (!scopes.empty() && scopes.back().max() >= start)
            scopes.back() = scopes.back().unionWith({start, end - start});
        else
            scopes.push_back({start, end - start});
    }
    return scopes;
}

std::optional<qsizetype> IncrementalStyler::carriedCaret(const std::optional<TextChange>& edit) const
{
    std::optional<qsizetype> caret = styledCursor;
    if (caret && edit) {
        if (*caret > edit->range.location && *caret < edit->oldEnd())
            caret = edit->range.max();
        else if (*caret >= edit->oldEnd())
            *caret += edit->changeInLength();
    }
    return caret;
}

namespace {

using ElementKind = Screenplay::Element::Kind;

// The lines from the empty line before the element (or the top) to the empty line after it. On
// a blank line the block above it is taken too: the caret's focus is that block.
TextRange groupAround(const Screenplay& screenplay, size_t index, qsizetype length)
{
    const auto& elements = screenplay.elements;
    size_t first = index;
    while (first > 0 && elements[first].kind == ElementKind::blank)
        --first;
    while (first > 0 && !elements[first - 1].isEmptyLine())
        --first;
    size_t last = index;
    while (last + 1 < elements.size() && !elements[last + 1].isEmptyLine())
        ++last;
    const qsizetype start = first == 0 ? 0 : elements[first].range.location;
    const qsizetype end = last + 1 < elements.size() ? elements[last + 1].range.location : length;
    return {start, end - start};
}

// The ranges in order, those that meet or touch joined, empty ones left out.
std::vector<TextRange> joined(std::vector<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    std::vector<TextRange> result;
    for (const TextRange range : ranges) {
        if (range.isEmpty())
            continue;
        if (!result.empty() && result.back().max() >= range.location)
            result.back() = result.back().unionWith(range);
        else
            result.push_back(range);
    }
    return result;
}

// The groups holding the range's two ends and everything between.
TextRange groupsHolding(const Screenplay& screenplay, TextRange range, qsizetype length)
{
    return groupAround(screenplay, screenplay.indexHolding(range.location), length)
        .unionWith(groupAround(screenplay, screenplay.indexHolding(range.max()), length));
}

} // namespace

bool IncrementalStyler::sameBoneyards(
    const Screenplay& before, const Screenplay& after, const std::optional<TextChange>& edit)
{
    if (before.boneyards.size() != after.boneyards.size())
        return false;
    for (size_t i = 0; i < before.boneyards.size(); ++i) {
        const std::optional<TextRange> moved
            = edit ? Screenplay::carried(before.boneyards[i], *edit) : std::optional(before.boneyards[i]);
        if (moved != after.boneyards[i])
            return false;
    }
    return true;
}

std::vector<TextRange> IncrementalStyler::groupScopes(
    const Screenplay& screenplay, const std::vector<TextRange>& ranges, qsizetype length)
{
    std::vector<TextRange> scopes;
    if (screenplay.elements.empty())
        return scopes;
    for (const TextRange range : ranges)
        scopes.push_back(withWholeBoneyards(screenplay, groupsHolding(screenplay, range, length), length));
    return joined(std::move(scopes));
}

// A boneyard is styled whole, with the groups it reaches into.
TextRange IncrementalStyler::withWholeBoneyards(const Screenplay& screenplay, TextRange scope, qsizetype length)
{
    for (bool grown = true; grown;) {
        grown = false;
        for (const TextRange boneyard : screenplay.boneyards) {
            if (!boneyard.intersects(scope) || scope.contains(boneyard))
                continue;
            scope = groupsHolding(screenplay, scope.unionWith(boneyard), length);
            grown = true;
        }
    }
    return scope;
}

std::optional<std::vector<TextRange>> IncrementalStyler::screenplayScopes(const Screenplay& screenplay,
    const std::optional<TextChange>& edit, std::optional<qsizetype> cursor, qsizetype length) const
{
    const auto& elements = screenplay.elements;
    const auto& before = styledDocument->screenplay();
    if (elements.empty() || !before || cursor.has_value() != styledCursor.has_value()
        || !sameBoneyards(*before, screenplay, edit))
        return std::nullopt;
    // The title page and the first scene are styled apart.
    const auto opening = std::find_if(elements.begin(), elements.end(), [](const Screenplay::Element& e) {
        return !e.range.isEmpty() && e.kind != ElementKind::titleKey && e.kind != ElementKind::titleValue
            && e.kind != ElementKind::blank;
    });
    const qsizetype openingEnd = opening == elements.end()
        ? length
        : groupAround(screenplay, size_t(opening - elements.begin()), length).max();

    std::vector<TextRange> dirty;
    if (edit) {
        if (edit->range.location <= openingEnd)
            return std::nullopt;
        // The kind of a line depends on the three lines after it: the change reaches back that far.
        const size_t first = screenplay.indexHolding(edit->range.location);
        const size_t reach = first > 3 ? first - 3 : 0;
        const TextRange from = groupAround(screenplay, reach, length);
        const TextRange to = groupAround(screenplay, screenplay.indexHolding(edit->range.max()), length);
        dirty.push_back(from.unionWith(to));
    }
    for (const auto caret : {carriedCaret(edit), cursor})
        if (caret)
            dirty.push_back(groupAround(screenplay, screenplay.indexHolding(*caret), length));

    // The boneyards are where they were: one the change reaches into is styled whole.
    for (TextRange& range : dirty)
        range = withWholeBoneyards(screenplay, range, length);
    return joined(std::move(dirty));
}

void IncrementalStyler::sortUnique(std::vector<size_t>& indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

std::vector<size_t> IncrementalStyler::changedBlocks(
    const BlockList& before, const BlockList& after, const TextChange& edit)
{
    // An update shares the nodes of the blocks it kept: the same ones before the stretch it parsed
    // again at the same indices, the same ones after it at the same distances from the end, and
    // only new nodes between. Among the blocks wholly before the edit, then, those kept form a
    // prefix, and among those wholly after it a suffix, so both are found by bisection.
    const auto sameNode = [](const BlockRange& a, const BlockRange& b, qsizetype shift) {
        return a.markup && a.markup == b.markup && a.kind == b.kind && a.utf16Range.length == b.utf16Range.length
            && a.utf16Range.location == b.utf16Range.location + shift;
    };
    const size_t oldCount = before.size();
    const size_t count = after.size();
    const auto beforeEdit = size_t(after.firstReaching(edit.range.location) - after.begin());
    const auto afterEdit = size_t(std::partition_point(after.begin(), after.end(), [&](const BlockRange& block) {
        return block.utf16Range.location <= edit.range.max();
    }) - after.begin());
    const auto firstNotKept = [](size_t limit, const auto& kept) {
        size_t low = 0;
        size_t high = limit;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (kept(middle))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const size_t prefix = firstNotKept(std::min(beforeEdit, oldCount),
        [&](size_t i) { return before[i].utf16Range.max() < edit.range.location && sameNode(after[i], before[i], 0); });
    const size_t suffix = firstNotKept(std::min(count - afterEdit, oldCount - prefix), [&](size_t j) {
        const BlockRange& old = before[oldCount - 1 - j];
        return old.utf16Range.location > edit.oldEnd() && sameNode(after[count - 1 - j], old, edit.changeInLength());
    });

    // Between them, a block survives when an old block the edit did not touch has its kind and
    // extent, moved with the text; both lists are sorted, so one walk pairs them.
    std::vector<BlockKey> survivors;
    for (size_t i = prefix; i < oldCount - suffix; ++i) {
        const TextRange r = before[i].utf16Range;
        if (r.max() < edit.range.location)
            survivors.push_back({before[i].kind, r.location, r.length});
        else if (r.location > edit.oldEnd())
            survivors.push_back({before[i].kind, r.location + edit.changeInLength(), r.length});
    }
    std::vector<size_t> changed;
    auto candidate = survivors.begin();
    for (size_t i = prefix; i < count - suffix; ++i) {
        const BlockKey key{after[i].kind, after[i].utf16Range.location, after[i].utf16Range.length};
        while (candidate != survivors.end() && candidate->location < key.location)
            ++candidate;
        bool kept = false;
        for (auto same = candidate; same != survivors.end() && same->location == key.location; ++same)
            kept = kept || *same == key;
        if (!kept)
            changed.push_back(i);
    }
    return changed;
}

std::vector<size_t> IncrementalStyler::blocksTheEditRestyles(
    const BlockList& before, const BlockList& after, const TextChange& edit)
{
    const std::vector<size_t> changed = changedBlocks(before, after, edit);
    // Typing inside a block that stays what it was leaves every other block's look as it was.
    if (changed.size() == 1 && before.size() == after.size()) {
        const BlockRange& old = before[changed.front()];
        const BlockRange& now = after[changed.front()];
        if (old.kind == now.kind && old.utf16Range.location == now.utf16Range.location
            && old.utf16Range.length + edit.changeInLength() == now.utf16Range.length
            && edit.range.location >= old.utf16Range.location && edit.oldEnd() <= old.utf16Range.max())
            return changed;
    }
    // A block's look hangs on its neighbours' kinds (a paragraph's first-line indent on the block
    // before it, the blank lines between two paragraphs on both), so a changed block takes its
    // neighbours with it; so do the blocks on either side of the edit, which may have become
    // neighbours or have had the blank lines between them edited.
    const size_t count = after.size();
    std::vector<size_t> dirty;
    for (const size_t i : changed) {
        if (i > 0)
            dirty.push_back(i - 1);
        dirty.push_back(i);
        if (i + 1 < count)
            dirty.push_back(i + 1);
    }
    const auto following = std::partition_point(after.begin(), after.end(),
        [&](const BlockRange& block) { return block.utf16Range.location < edit.range.max(); });
    if (following != after.end())
        dirty.push_back(size_t(following - after.begin()));
    // Blocks are apart, so their ends rise too.
    const auto preceding = std::partition_point(after.begin(), after.end(),
        [&](const BlockRange& block) { return block.utf16Range.max() <= edit.range.location; });
    if (preceding != after.begin())
        dirty.push_back(size_t(preceding - after.begin()) - 1);
    return dirty;
}

std::optional<size_t> IncrementalStyler::blockIndex(qsizetype position, const BlockList& blocks)
{
    if (blocks.empty())
        return std::nullopt;
    const auto holding = blocks.firstReaching(position);
    if (holding != blocks.end() && holding->utf16Range.location <= position)
        return size_t(holding - blocks.begin());
    if (holding == blocks.begin())
        return 0;
    return size_t(holding - blocks.begin() - 1);
}

std::vector<size_t> IncrementalStyler::caretBlocks(qsizetype position, const BlockList& blocks, const QString& text)
{
    const std::optional<size_t> index = blockIndex(position, blocks);
    if (!index)
        return {};
    std::vector<size_t> found{*index};
    const size_t next = *index + 1;
    if (next < blocks.size()) {
        const qsizetype start = blocks.range(next).location;
        if (position < start && !QStringView(text).sliced(position, start - position).contains(u'\n'))
            found.push_back(next);
    }
    return found;
}

bool IncrementalStyler::sameLinkTargets(
    const std::vector<LinkDefinition>& before, const std::vector<LinkDefinition>& after)
{
    return std::equal(
        before.begin(), before.end(), after.begin(), after.end(), [](const LinkDefinition& a, const LinkDefinition& b) {
            return a.label == b.label && a.destination == b.destination && a.title == b.title;
        });
}

bool IncrementalStyler::keepsLook(const MarkdownDocument& document, const TextChange& edit) const
{
    if (!document.editedTextRunOnly() || document.updatedFrom() != styledDocument->revision())
        return false;
    // In the old text, with the characters on either side.
    const TextRange around{edit.range.location - 1, edit.oldLength + 2};
    const auto meets
        = [&](TextRange range) { return range.location <= around.max() && range.max() >= around.location; };
    const auto anyMeets = [&](const auto& items, auto rangeOf) {
        return std::any_of(items.begin(), items.end(), [&](const auto& item) { return meets(rangeOf(item)); });
    };
    // The carried lists are in order by location: only the entries around the key are read.
    const auto anyInOrderMeets = [&](const auto& list, auto rangeOf) { return anyMeets(list.around(around), rangeOf); };
    const auto itself = [](TextRange range) { return range; };
    const StylingResult& r = result;
    const auto substitution = r.glyphSubstitutions.lower_bound(around.location - 1);
    return !anyInOrderMeets(r.hiddenRanges, itself) && !anyInOrderMeets(r.inlineElements, FullRangeOf{})
        && !anyInOrderMeets(r.codeRanges, itself)
        && (substitution == r.glyphSubstitutions.end() || substitution->first > around.max())
        && !anyInOrderMeets(r.checkboxes, HitRangeOf{}) && !anyInOrderMeets(r.thematicBreaks, itself)
        && !anyMeets(r.pageBreaks, itself) && !anyInOrderMeets(r.codeBlockBackgrounds, itself)
        && !anyInOrderMeets(r.images, RangeField{}) && !anyInOrderMeets(r.tableRules, RangeField{})
        && !anyInOrderMeets(r.callouts, RangeField{}) && !anyInOrderMeets(r.math, RangeField{});
}

std::optional<IncrementalStyler::EditedTable> IncrementalStyler::editedTable(
    const MarkdownDocument& document, const TextChange& edit) const
{
    if (!styledDocument || !document.editedTextRunOnly() || document.updatedFrom() != styledDocument->revision())
        return std::nullopt;
    const BlockList& blocks = document.blockRanges();
    const std::optional<size_t> index = blockIndex(edit.range.location, blocks);
    if (!index || blocks.kind(*index) != BlockKind::table)
        return std::nullopt;
    const TextRange now = blocks.range(*index);
    return EditedTable{*index, {now.location, now.length - edit.changeInLength()}};
}

std::optional<TableCellEdit> IncrementalStyler::linedUpTable(
    AttributedText& storage, const MarkdownDocument& document, const TextChange& edit) const
{
    const std::optional<EditedTable> table = editedTable(document, edit);
    if (!table)
        return std::nullopt;
    // The table's rule from the last pass, in the old text.
    const auto rules = result.tableRules.around(table->was);
    const auto rule
        = std::find_if(rules.begin(), rules.end(), [&](const TableRule& r) { return table->was.contains(r.range); });
    if (rule == rules.end())
        return std::nullopt;
    TableRule moved = *rule;
    if (moved.range.location >= edit.oldEnd())
        moved.range.location += edit.changeInLength();
    const MarkdownTheme& theme = styler->theme;
    const qreal available
        = std::min(styler->columnWidth.value_or(std::numeric_limits<qreal>::infinity()), theme.contentWidth());
    return TableCellEdit::lineUp(
        storage, document.blockRanges()[table->index], moved, edit, document.lineIndex(), theme.bodyFont, available);
}

bool IncrementalStyler::keepsTableSource(const MarkdownDocument& document, const TextChange& edit) const
{
    const std::optional<EditedTable> table = editedTable(document, edit);
    // Neither lined up as text nor drawn as a picture in the last pass: its source showed.
    if (!table || !result.tableRules.around(table->was).empty() || !result.images.around(table->was).empty())
        return false;
    return TableCellEdit::leavesSourceWide(
        document.text(), edit, document.textBefore().replaced(), styler->theme.bodyFont);
}

void IncrementalStyler::takeLinedUpTable(const TableCellEdit& linedUp, const std::vector<TextRange>& scopes)
{
    if (std::any_of(scopes.begin(), scopes.end(), [&](TextRange scope) { return scope.intersects(linedUp.lined); }))
        return;
    const size_t at = result.tableRules.firstReaching(linedUp.rule.range.location);
    if (at == result.tableRules.size() || result.tableRules[at].range != linedUp.rule.range)
        return;
    placementsChanged = placementsChanged || result.tableRules[at] != linedUp.rule;
    result.tableRules.splice(at, at + 1, {linedUp.rule}, 0);
}

std::optional<std::vector<TextRange>> IncrementalStyler::dirtyScopes(const MarkdownDocument& document,
    const std::optional<TextChange>& edit, std::optional<qsizetype> cursor, qsizetype length, bool tableKept) const
{
    if (!styledDocument || settingsChanged(document))
        return std::nullopt;
    if (const auto& screenplay = document.screenplay())
        return screenplayScopes(*screenplay, edit, cursor, length);
    const BlockList& blocks = document.blockRanges();
    if (blocks.empty() || length == 0 || cursor.has_value() != styledCursor.has_value())
        return std::nullopt;

    const size_t count = blocks.size();
    std::vector<size_t> dirty;
    // A reference whose label links elsewhere now is restyled wherever it stands.
    if (!sameLinkTargets(styledDocument->definitions(), document.definitions())) {
        const auto labels = LinkReferences::changedLabels(styledDocument->definitions(), document.definitions());
        if (!labels)
            return std::nullopt;
        dirty = LinkReferences::blocksReferring(document.text(), blocks, *labels);
    }
    const std::optional<qsizetype> oldCaret = carriedCaret(edit);
    // In a table the cells after the edited one move with its width, unless lined up again, and
    // a table whose source shows may come to fit the column.
    const bool inTable = edit && blocks.kind(*blockIndex(edit->range.location, blocks)) == BlockKind::table;
    // A paragraph's look hangs on the caret only through the focus, which stays with a caret that
    // stays in the paragraph.
    bool lookKept = edit && keepsLook(document, *edit) && (!inTable || tableKept);
    for (const auto caret : {oldCaret, cursor})
        lookKept = lookKept
            && (!caret
                || caretBlocks(*caret, blocks, document.text())
                    == std::vector<size_t>{*blockIndex(edit->range.location, blocks)});

    if (edit && !lookKept) {
        const std::vector<size_t> edited = blocksTheEditRestyles(styledDocument->blockRanges(), blocks, *edit);
        dirty.insert(dirty.end(), edited.begin(), edited.end());
    }
    for (const auto caret : {oldCaret, cursor})
        if (caret && !lookKept)
            for (const size_t index : caretBlocks(*caret, blocks, document.text()))
                dirty.push_back(index);

    sortUnique(dirty);
    if (2 * dirty.size() > count)
        return std::nullopt;

    return blockScopes(document, dirty, length);
}

namespace {

using Order = RangeCarrier::Order;

// An object rather than a function, so that the carry's loops inline it.
constexpr auto itself = [](TextRange& range) -> TextRange& { return range; };

// Carries one list of the result across the edit and merges the list of the fresh result in;
// the entries a scope touched go to the same list of scoped when it is given.
template <typename List>
void carryList(List StylingResult::*list, StylingResult& result, const StylingResult& fresh,
    const RangeCarrier& carrier, StylingResult* scoped)
{
    carrier.carryMerging(result.*list, (fresh.*list).toVector(), scoped ? &(scoped->*list) : nullptr);
}

// What is drawn over the text, moved across the edit with the fresh placements merged in; an
// entry the edit or a scope touched is dropped, and those a scope touched go to scoped when it
// is given.
void carryPlacements(
    StylingResult& result, const StylingResult& fresh, const RangeCarrier& carrier, StylingResult* scoped = nullptr)
{
    carryList(&StylingResult::checkboxes, result, fresh, carrier, scoped);
    carryList(&StylingResult::thematicBreaks, result, fresh, carrier, scoped);
    carryList(&StylingResult::codeBlockBackgrounds, result, fresh, carrier, scoped);
    carryList(&StylingResult::images, result, fresh, carrier, scoped);
    carryList(&StylingResult::tableRules, result, fresh, carrier, scoped);
    carryList(&StylingResult::callouts, result, fresh, carrier, scoped);
    carryList(&StylingResult::math, result, fresh, carrier, scoped);
}

// The placements of a result alone, to compare.
StylingResult placementsIn(StylingResult result)
{
    StylingResult placements;
    placements.checkboxes = std::move(result.checkboxes);
    placements.thematicBreaks = std::move(result.thematicBreaks);
    placements.codeBlockBackgrounds = std::move(result.codeBlockBackgrounds);
    placements.images = std::move(result.images);
    placements.tableRules = std::move(result.tableRules);
    placements.callouts = std::move(result.callouts);
    placements.math = std::move(result.math);
    return placements;
}

// The placement entries of a result moved across the edit; an entry the edit touched is dropped.
StylingResult placementsOf(const StylingResult& result, const RangeCarrier& carrier)
{
    StylingResult placements;
    placements.checkboxes = result.checkboxes;
    placements.thematicBreaks = result.thematicBreaks;
    placements.codeBlockBackgrounds = result.codeBlockBackgrounds;
    placements.images = result.images;
    placements.tableRules = result.tableRules;
    placements.callouts = result.callouts;
    placements.math = result.math;
    placements.focusRange = result.focusRange;
    StylingResult none;
    carryPlacements(placements, none, carrier);
    if (placements.focusRange)
        placements.focusRange = carrier.carried(*placements.focusRange);
    return placements;
}

bool samePlacements(const StylingResult& a, const StylingResult& b)
{
    return a.checkboxes == b.checkboxes && a.thematicBreaks == b.thematicBreaks
        && a.codeBlockBackgrounds == b.codeBlockBackgrounds && a.images == b.images && a.tableRules == b.tableRules
        && a.callouts == b.callouts && a.math == b.math && a.focusRange == b.focusRange;
}

} // namespace

StylingResult IncrementalStyler::carriedAcross(StylingResult carried, const std::optional<TextChange>& edit,
    const std::vector<TextRange>& scopes, qsizetype length, StylingResult fresh, StylingResult* scopedPlacements)
{
    replacedSubstitutions.clear();
    if (!styledDocument)
        return fresh;
    // An empty entry at a scope's end belongs to the block after it, but at the text's end no
    // block follows: there the last scope takes it.
    std::vector<TextRange> carriedScopes = scopes;
    if (!carriedScopes.empty() && carriedScopes.back().max() == length)
        ++carriedScopes.back().length;
    const RangeCarrier carrier = RangeCarrier::across(edit, carriedScopes);

    carrier.carryMerging(carried.hiddenRanges, fresh.hiddenRanges.toVector());
    carrier.carryMerging(carried.inlineElements, fresh.inlineElements.toVector());
    carryPlacements(carried, fresh, carrier, scopedPlacements);
    carrier.carry(carried.pageBreaks, itself, Order::none);
    carried.pageBreaks.insert(carried.pageBreaks.end(), fresh.pageBreaks.begin(), fresh.pageBreaks.end());
    carrier.carryMerging(carried.codeRanges, fresh.codeRanges.toVector());

    // A substitution is a one-unit range; those the scopes styled afresh are kept aside, moved.
    carrier.carryMerging(carried.glyphSubstitutions.entries(), fresh.glyphSubstitutions.entries().toVector(),
        &replacedSubstitutions,
        [](const GlyphSubstitutions::Entry& carriedEntry, const GlyphSubstitutions::Entry& freshEntry) {
            return carriedEntry.first == freshEntry.first;
        });

    // Typing inside the focused block keeps its focus.
    if (carried.focusRange)
        carried.focusRange = carrier.holdingEdit(*carried.focusRange);
    // Scopes styled without focus highlighting bring no focus of their own, so the one carried
    // from before it was turned off would keep fading whatever lies outside it.
    if (!styler->dimsUnfocusedBlocks)
        carried.focusRange.reset();
    if (fresh.focusRange)
        carried.focusRange = fresh.focusRange;
    return carried;
}

const StylingResult& IncrementalStyler::restyle(AttributedText& storage, const MarkdownDocument& document,
    std::optional<qsizetype> cursor, std::optional<TextChange> change)
{
    const qsizetype length = storage.length();
    const std::optional<TextChange> edit = editSinceLastPass(document, change);
    if (isCurrent(document, cursor, edit)) {
        // Nothing the look depends on moved: styling again would give the same result.
        placementsChanged = false;
        replacedSubstitutions.clear();
        lastRestyledRanges.clear();
        remember(document, cursor);
        return result;
    }

    const std::optional<TableCellEdit> linedUp = edit ? linedUpTable(storage, document, *edit) : std::nullopt;
    const bool tableKept = linedUp || (edit && keepsTableSource(document, *edit));
    const auto scopes = dirtyScopes(document, edit, cursor, length, tableKept);
    if (!scopes) {
        StylingResult styled = styler->applyStyles(storage, document, cursor);
        // Partial passes rely on the order: they look up the part of the result they restyle.
        styled.sortByLocation();
        placementsChanged = !samePlacements(result, styled);
        result = std::move(styled);
        lastRestyledRanges = {TextRange{0, length}};
        remember(document, cursor);
        return result;
    }
    stylePartially(storage, document, cursor, edit, *scopes);
    if (linedUp)
        takeLinedUpTable(*linedUp, *scopes);
    return result;
}

const StylingResult& IncrementalStyler::restyleAround(AttributedText& storage, const MarkdownDocument& document,
    std::optional<qsizetype> cursor, const std::vector<TextRange>& ranges, std::optional<TextChange> change)
{
    const std::optional<TextChange> edit = editSinceLastPass(document, change);
    if (const auto& screenplay = document.screenplay())
        return stylePartially(storage, document, cursor, edit, groupScopes(*screenplay, ranges, storage.length()));
    const BlockList& blocks = document.blockRanges();
    std::vector<size_t> marked;
    for (const TextRange range : ranges) {
        // From the block whose scope holds the range's start: a block's scope runs on over the
        // blank lines after it.
        auto first = std::upper_bound(blocks.begin(), blocks.end(), range.location,
            [](qsizetype p, const BlockRange& block) { return p < block.utf16Range.location; });
        if (first != blocks.begin())
            --first;
        for (auto block = first; block != blocks.end() && block->utf16Range.location <= range.max(); ++block)
            marked.push_back(size_t(block - blocks.begin()));
    }
    sortUnique(marked);
    return stylePartially(storage, document, cursor, edit, blockScopes(document, marked, storage.length()));
}

bool IncrementalStyler::canRefitToColumn(const MarkdownDocument& document, std::optional<qsizetype> cursor) const
{
    if (!styledDocument || !styledSettings || document.screenplay() || cursor != styledCursor)
        return false;
    return styledSettings->stylesAlike(StylerSettings::of(*styler))
        && styledDocument->revision() == document.revision();
}

std::vector<size_t> IncrementalStyler::columnFittedBlocks(const MarkdownDocument& document) const
{
    const BlockList& blocks = document.blockRanges();
    std::vector<size_t> marked;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].kind == BlockKind::table)
            marked.push_back(i);
    const auto mark = [&](TextRange range) {
        if (const auto index = blockIndex(range.location, blocks))
            marked.push_back(*index);
    };
    for (const ImagePlacement& placement : result.images)
        mark(placement.range);
    for (const MathPlacement& placement : result.math)
        mark(placement.range);
    sortUnique(marked);
    return marked;
}

const StylingResult& IncrementalStyler::refitToColumn(
    AttributedText& storage, const MarkdownDocument& document, std::optional<qsizetype> cursor)
{
    return stylePartially(
        storage, document, cursor, std::nullopt, blockScopes(document, columnFittedBlocks(document), storage.length()));
}

bool IncrementalStyler::isCurrent(
    const MarkdownDocument& document, std::optional<qsizetype> cursor, const std::optional<TextChange>& edit) const
{
    return !edit && styledDocument && styledDocument->revision() == document.revision() && cursor == styledCursor
        && !settingsChanged(document);
}

bool IncrementalStyler::needsFullPass(const MarkdownDocument& document) const
{
    return !styledDocument || settingsChanged(document);
}

const StylingResult& IncrementalStyler::stylePartially(AttributedText& storage, const MarkdownDocument& document,
    std::optional<qsizetype> cursor, const std::optional<TextChange>& edit, const std::vector<TextRange>& scopes)
{
    const std::vector<TextRange> none;
    const RangeCarrier acrossEdit = RangeCarrier::across(edit, none);
    // Without a last pass to carry, the placements are compared whole.
    const std::optional<StylingResult> before
        = styledDocument ? std::nullopt : std::optional(placementsOf(result, acrossEdit));
    const std::optional<TextRange> focusBefore
        = result.focusRange ? acrossEdit.holdingEdit(*result.focusRange) : std::nullopt;
    // Outside the scopes the placements only move with the edit: those the scopes held before
    // and those they hold now tell whether any changed.
    StylingResult scopedBefore;
    StylingResult scopedNow;
    StylingResult fresh;
    for (const TextRange scope : scopes) {
        StylingResult piece = styler->applyStyles(storage, document, cursor, scope);
        scopedNow.mergeInOrder(placementsIn(piece));
        fresh.mergeInOrder(std::move(piece));
    }
    // The carried result is in order, as every pass leaves it, and the scopes' entries go in where
    // they fall.
    result = carriedAcross(std::move(result), edit, scopes, storage.length(), std::move(fresh), &scopedBefore);
    placementsChanged = before ? !samePlacements(*before, result)
                               : focusBefore != result.focusRange || !samePlacements(scopedBefore, scopedNow);
    lastRestyledRanges = scopes;
    remember(document, cursor);
    return result;
}

void IncrementalStyler::remember(const MarkdownDocument& document, std::optional<qsizetype> cursor)
{
    styledDocument = document;
    styledCursor = cursor;
    styledSettings = StylerSettings::of(*styler);
}

void IncrementalStyler::invalidate()
{
    styledDocument.reset();
}

std::optional<TextChange> IncrementalStyler::editSinceLastPass(
    const MarkdownDocument& document, const std::optional<TextChange>& change)
{
    // A document that changed without saying how is styled afresh.
    if (!change && styledDocument && styledDocument->revision() != document.revision())
        styledDocument.reset();
    return styledDocument ? change : std::nullopt;
}

bool IncrementalStyler::settingsChanged(const MarkdownDocument& document) const
{
    const StylerSettings now = StylerSettings::of(*styler);
    if (!styledSettings || !styledSettings->stylesAlike(now))
        return true;
    if (styledSettings->columnWidth == now.columnWidth)
        return false;
    // Pictures, formulas, tables (shown or not) and screenplay pages are fitted to the column.
    return !result.images.empty() || !result.math.empty() || (styledDocument && styledDocument->screenplay())
        || document.text().contains(u'|');
}

} // namespace bw
