#include "document/markdown/MarkdownDocument.h"

#include "document/markdown/BlockParser.h"
#include "document/markdown/FrontMatter.h"
#include "document/markdown/LinkReferences.h"
#include "document/markdown/TextRunEdit.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <span>

namespace bw {

namespace {

// The start of the line after the one that holds the offset, or the end of the text.
qsizetype lineStartAfter(const LineIndex& index, qsizetype offset, qsizetype textEnd)
{
    const int line = index.lineHolding(offset);
    return line < index.lineCount() ? index.lineStart(line + 1) : textEnd;
}

// The index of the first block from `from` on whose range meets the condition, which holds for no
// block before one it holds for; the block count when none does.
template<typename Condition>
qsizetype firstBlock(const BlockList& blocks, size_t from, Condition condition)
{
    size_t low = from;
    size_t high = blocks.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (condition(blocks.range(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return qsizetype(low);
}

// The definitions, in text order, that meet the range.
std::pair<std::vector<LinkDefinition>::const_iterator, std::vector<LinkDefinition>::const_iterator> definitionsIn(
    const std::vector<LinkDefinition>& definitions, TextRange range)
{
    const auto first
        = std::partition_point(definitions.begin(), definitions.end(), [&](const LinkDefinition& definition) {
              return !definition.range.intersects(range) && definition.range.location < range.location;
          });
    const auto last = std::partition_point(
        first, definitions.end(), [&](const LinkDefinition& definition) { return definition.range.intersects(range); });
    return {first, last};
}

BlockRange frontMatterBlock(const QString& text, TextRange range)
{
    return {range, BlockKind::frontMatter,
        MarkdownNode::makeCodeBlock(QStringLiteral("yaml"), text.mid(range.location, range.length)), 0};
}

// The blocks of the text's head [0, end): its front matter, when it has one, and the body's blocks
// after it. None when the front matter reaches past the end.
std::optional<BlockParser::Parsed> parsedHead(
    const QString& text, qsizetype end, const LineIndex& index, std::span<const LinkDefinition> known)
{
    BlockParser::Parsed head;
    qsizetype bodyStart = 0;
    if (const auto frontMatter = FrontMatter::range(text)) {
        bodyStart = lineStartAfter(index, frontMatter->max(), text.size());
        if (bodyStart > end)
            return std::nullopt;
        head.blocks.push_back(frontMatterBlock(text, *frontMatter));
    }
    if (bodyStart < end && index.line(bodyStart)) {
        BlockParser::Parsed body = BlockParser::parse(text, {bodyStart, end - bodyStart}, index, known);
        head.blocks.insert(head.blocks.end(), std::make_move_iterator(body.blocks.begin()),
            std::make_move_iterator(body.blocks.end()));
        head.definitions = std::move(body.definitions);
        head.mayRunOn = body.mayRunOn;
    }
    return head;
}

size_t headingsAmong(const std::vector<BlockRange>& blocks)
{
    return size_t(std::count_if(
        blocks.begin(), blocks.end(), [](const BlockRange& block) { return block.kind == BlockKind::heading; }));
}

} // namespace

MarkdownDocument::MarkdownDocument(const QString& text, bool screenplay)
    : MarkdownDocument(reparseFully(text, screenplay))
{
}

MarkdownDocument::MarkdownDocument(std::shared_ptr<State> state)
{
    // Documents are parsed on more than one thread (thumbnails, previews, printing).
    static std::atomic<quint64> lastRevision{0};
    state->revision = ++lastRevision;
    m_state = std::move(state);
}

std::shared_ptr<MarkdownDocument::State> MarkdownDocument::reparseFully(const QString& text, bool screenplay)
{
    auto state = std::make_shared<State>();
    state->text = text;
    state->lineIndex = LineIndex(text);
    if (screenplay) {
        state->screenplay = Screenplay::parse(text);
        return state;
    }
    BlockParser::Parsed whole = *parsedHead(text, text.size(), state->lineIndex, {});
    state->definitions = std::move(whole.definitions);
    state->headingCount = headingsAmong(whole.blocks);
    state->blockRanges = BlockList(clamped(std::move(whole.blocks)));
    return state;
}

MarkdownDocument MarkdownDocument::updated(const QString& newText, const TextChange& change) const
{
    return updated(newText, change, text().mid(change.range.location, change.oldLength));
}

MarkdownDocument MarkdownDocument::updated(
    const QString& newText, const TextChange& change, const QString& replaced) const
{
    std::shared_ptr<State> state;
    if (const auto& script = screenplay()) {
        state = std::make_shared<State>();
        state->text = newText;
        state->lineIndex = m_state->lineIndex.updated(newText, change);
        state->screenplay = script->updated(newText, change, replaced);
    } else {
        state = incremental(*m_state, newText, change, TextBeforeChange(newText, change, replaced));
        if (!state)
            state = reparseFully(newText, false);
    }
    state->updatedFrom = revision();
    state->change = change;
    state->replaced = replaced;
    return MarkdownDocument(std::move(state));
}

void MarkdownDocument::releaseText()
{
    if (m_state.use_count() != 1)
        return;
    m_state->text = QString();
    m_state->lineIndex.releaseText();
}

std::optional<TextChange> MarkdownDocument::changeSince(const MarkdownDocument& base) const
{
    if (revision() == base.revision())
        return TextChange{};
    if (updatedFrom() != base.revision())
        return std::nullopt;
    return change();
}

bool MarkdownDocument::frontMatterKept(
    const State& old, const QString& newText, const TextChange& change, const TextBeforeChange& oldText)
{
    const QLatin1String fence("---");
    if (!newText.startsWith(fence) && oldText.mid({0, 3}) != fence)
        return true;
    const auto newFrontMatter = FrontMatter::range(newText);
    const BlockList& blocks = old.blockRanges;
    if (blocks.kind(0) != BlockKind::frontMatter)
        return !newFrontMatter;
    // The texts agree before the change: a change from the line after the closing line on leaves
    // the front matter, its closing line's break included, as it was.
    return newFrontMatter
        && change.range.location >= lineStartAfter(old.lineIndex, blocks.range(0).max(), oldText.size());
}

std::shared_ptr<MarkdownDocument::State> MarkdownDocument::frontMatterEdited(
    const State& old, const QString& newText, const TextChange& changed, const TextBeforeChange& oldText)
{
    const BlockList& blocks = old.blockRanges;
    if (blocks.kind(0) != BlockKind::frontMatter || changed.oldEnd() > blocks.range(0).max())
        return nullptr;
    const TextRange oldRange = blocks.range(0);
    const qsizetype delta = changed.changeInLength();
    // Closing on the same line as before, the front matter leaves the body's text as it was.
    const auto newRange = FrontMatter::range(newText);
    if (!newRange || newRange->max() != oldRange.max() + delta)
        return nullptr;

    auto state = std::make_shared<State>();
    state->text = newText;
    state->lineIndex = old.lineIndex.updated(newText, changed);
    const qsizetype lineShift
        = newlineCount(newText, changed.range.location, changed.range.max()) - oldText.replaced().count(u'\n');
    state->blockRanges = blocks.spliced(0, 1, {frontMatterBlock(newText, *newRange)}, delta, int(lineShift));
    state->headingCount = old.headingCount;
    state->definitions = old.definitions;
    for (LinkDefinition& definition : state->definitions)
        definition.range.location += delta;
    return state;
}

std::shared_ptr<MarkdownDocument::State> MarkdownDocument::textRunEdited(
    const State& old, const QString& newText, const TextChange& changed, const TextBeforeChange& oldText)
{
    const BlockList& blocks = old.blockRanges;
    const auto index
        = size_t(firstBlock(blocks, 0, [&](TextRange range) { return range.max() >= changed.range.location; }));
    if (index == blocks.size() || !TextRunEdit::holdsTextRuns(blocks.kind(index))
        || blocks.range(index).length < TextRunEdit::minimumLength)
        return nullptr;
    // Definitions are read from a paragraph's first lines, an item's too; a change among them may
    // change them.
    const TextRange paragraph = blocks.range(index);
    const auto [held, heldEnd]
        = definitionsIn(old.definitions, {paragraph.location, changed.oldEnd() + 1 - paragraph.location});
    if (held != heldEnd)
        return nullptr;
    // A fence left open at the end of the list or quote before ends with the paragraph's first line.
    if (index > 0 && (blocks.kind(index - 1) == BlockKind::list || blocks.kind(index - 1) == BlockKind::blockquote)
        && old.lineIndex.lineHolding(changed.range.location) == old.lineIndex.lineHolding(paragraph.location)
        && BlockParser::fenceReachesLineAfter(*blocks[index - 1].markup))
        return nullptr;
    LineIndex newIndex = old.lineIndex.updated(newText, changed);
    auto edited = TextRunEdit::edited(blocks[index], newText, changed, oldText.replaced(), newIndex);
    if (!edited)
        return nullptr;

    const qsizetype delta = changed.changeInLength();
    auto state = std::make_shared<State>();
    state->text = newText;
    state->lineIndex = std::move(newIndex);
    state->blockRanges = blocks.spliced(index, index + 1, {std::move(*edited)}, delta, 0);
    state->headingCount = old.headingCount;
    state->definitions = old.definitions;
    for (LinkDefinition& definition : state->definitions)
        if (definition.range.location > changed.range.location)
            definition.range.location += delta;
    state->editedTextRunOnly = true;
    return state;
}

namespace {

// A block no line after a blank one can continue or change, nor its range reach.
bool isClosedBlock(BlockKind kind)
{
    return kind == BlockKind::table;
}

} // namespace

std::shared_ptr<MarkdownDocument::State> MarkdownDocument::incremental(
    const State& old, const QString& newText, const TextChange& changed, const TextBeforeChange& oldText)
{
    const BlockList& blocks = old.blockRanges;
    const qsizetype n = qsizetype(blocks.size());
    const qsizetype oldSize = oldText.size();
    if (n == 0 || oldSize == 0 || newText.isEmpty())
        return nullptr;

    const qsizetype start = changed.range.location;
    const qsizetype oldEnd = changed.oldEnd();
    const qsizetype delta = changed.changeInLength();

    if (auto state = frontMatterEdited(old, newText, changed, oldText))
        return state;
    if (auto state = textRunEdited(old, newText, changed, oldText))
        return state;
    // Front matter that comes, goes or closes elsewhere: the region opens the text and is parsed
    // as a whole text's head is.
    const bool keptFrontMatter = frontMatterKept(old, newText, changed, oldText);
    const qsizetype lead = keptFrontMatter && blocks.front().kind == BlockKind::frontMatter ? 1 : 0;
    // Blocks are apart, so their ends rise with their starts.
    const qsizetype j = firstBlock(blocks, 0, [&](TextRange range) { return range.max() >= start; });
    const qsizetype k = firstBlock(blocks, size_t(j), [&](TextRange range) { return range.location > oldEnd; });
    // The block before the edit's is parsed again with it, as an edit may join the two; a table,
    // which no later line can join, stays out, so typing after a table of thousands of rows does
    // not parse it at every key. The region's checks below still take it in when no blank line
    // parts the two.
    const bool closedBefore = j > 0 && j < n && isClosedBlock(blocks.kind(size_t(j - 1)));
    qsizetype f = keptFrontMatter ? std::max(closedBefore ? j : j - 1, lead) : 0;
    if (f >= n)
        return nullptr;
    qsizetype e = std::min(k + 1, n);

    std::optional<LineIndex> newIndex;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 6)
            return nullptr;
        // A region that opens the body starts on its first line: definitions written there make no
        // block of their own, yet a line the edit joins to them would take them in.
        const qsizetype regionStart = f == 0 ? 0
            : f == lead ? lineStartAfter(old.lineIndex, blocks.range(0).max(), oldSize)
                        : old.lineIndex.startOfLineHolding(blocks.range(size_t(f)).location);
        const qsizetype regionEnd
            = e == n ? oldSize : old.lineIndex.startOfLineHolding(blocks.range(size_t(e)).location);
        // Blocks split by lone carriage returns share a line: the region must not cut one.
        if (f > lead && blocks.range(size_t(f - 1)).max() > regionStart) {
            --f;
            continue;
        }
        if (e < n && blocks.range(size_t(e - 1)).max() > regionEnd) {
            ++e;
            continue;
        }
        if (start < regionStart || regionEnd < oldEnd) {
            if (start < regionStart && f > lead)
                --f;
            else if (e == n)
                return nullptr;
            else
                ++e;
            continue;
        }
        Region region{f, e, {regionStart, regionEnd - regionStart}};
        // A region that cannot leave the definitions out reads them again, as does one that reads
        // front matter coming or going from the text's first line on.
        if (Region clear = region; keptFrontMatter && leavesOutDefinitions(old, newText, changed, clear))
            region = clear;
        if (f != 0 && !(f == 1 && lead == 1) && !region.followsDefinitions) {
            // The block before ended where the old text's next block began, so it is closed. The
            // region starts before the change, where both texts agree.
            if (regionStart == 1 || (regionStart >= 2 && !BlockParser::endsWithBlankLine(newText, regionStart))
                || BlockParser::mayReachLineAfterBlank(*blocks[f - 1].markup, newText, regionStart, false)) {
                --f;
                continue;
            }
        }
        const qsizetype newRegionEnd = region.range.max() + delta;
        if (newRegionEnd < region.range.location)
            return nullptr;
        const TextRange newRegion{region.range.location, newRegionEnd - region.range.location};
        if (!newIndex)
            newIndex.emplace(old.lineIndex.updated(newText, changed));
        if (!newIndex->line(newRegion.location))
            return nullptr;
        const auto [held, heldEnd] = definitionsIn(old.definitions, region.range);
        std::vector<LinkDefinition> outside;
        if (held != heldEnd) {
            outside.assign(old.definitions.begin(), held);
            outside.insert(outside.end(), heldEnd, old.definitions.end());
        }
        const std::span<const LinkDefinition> known = held != heldEnd ? outside : old.definitions;
        std::optional<BlockParser::Parsed> head = f == 0 ? parsedHead(newText, newRegionEnd, *newIndex, known)
                                                         : BlockParser::parse(newText, newRegion, *newIndex, known);
        if (!head) {
            if (e == n)
                return nullptr;
            ++e;
            continue;
        }
        BlockParser::Parsed& parsed = *head;
        if (region.end != n || region.precedesDefinitions) {
            const bool blankEnd = newRegionEnd == 0 || BlockParser::endsWithBlankLine(newText, newRegionEnd);
            if (!blankEnd || parsed.mayRunOn || BlockParser::lineHoldsLoneReturn(newText, newRegionEnd)) {
                // Cut before definitions with no block after them, the region cannot grow.
                if (e == n)
                    return nullptr;
                ++e;
                continue;
            }
        }

        const qsizetype lineShift = newlineCount(newText, start, changed.range.max()) - oldText.replaced().count(u'\n');

        auto state = std::make_shared<State>();
        state->text = newText;
        state->lineIndex = *newIndex;
        // The kept blocks were clamped against the same neighbours before: only those meeting the
        // region's new blocks may overlap, so the block before the region is replaced too, and the
        // one after it is clamped against.
        std::vector<BlockRange>& regionBlocks = parsed.blocks;
        const size_t from = size_t(std::max<qsizetype>(region.first - 1, 0));
        std::vector<BlockRange> replacement;
        replacement.reserve(regionBlocks.size() + 2);
        if (region.first > 0)
            replacement.push_back(blocks[size_t(region.first - 1)]);
        std::move(regionBlocks.begin(), regionBlocks.end(), std::back_inserter(replacement));
        if (region.end < n) {
            BlockRange next = blocks[size_t(region.end)];
            next.utf16Range.location += delta;
            replacement.push_back(std::move(next));
        }
        replacement = clamped(std::move(replacement));
        if (region.end < n)
            replacement.pop_back();
        size_t replacedHeadings = 0;
        for (size_t i = from; i < size_t(region.end); ++i)
            replacedHeadings += blocks.kind(i) == BlockKind::heading ? 1 : 0;
        state->headingCount = old.headingCount - replacedHeadings + headingsAmong(replacement);
        state->blockRanges = blocks.spliced(from, size_t(region.end), std::move(replacement), delta, int(lineShift));
        const bool definitionsRead = held != heldEnd || !parsed.definitions.empty();
        auto definitions = definitionsAfter(old.definitions, region.range, delta, std::move(parsed.definitions));
        if (!definitions)
            return nullptr;
        state->definitions = std::move(*definitions);
        // Definitions written, edited or taken away in the region change the links of references
        // anywhere, which are found by their labels.
        if (definitionsRead && !reresolveReferences(*state, old.definitions, newRegion))
            return nullptr;
        return state;
    }
}

std::optional<std::vector<LinkDefinition>> MarkdownDocument::definitionsAfter(
    const std::vector<LinkDefinition>& old, TextRange region, qsizetype delta, std::vector<LinkDefinition> read)
{
    const auto [held, heldEnd] = definitionsIn(old, region);
    QSet<QString> labels;
    for (const LinkDefinition& definition : read)
        labels.insert(definition.label);
    const auto definedOutside = [&](const LinkDefinition& definition) { return labels.contains(definition.label); };
    if (std::any_of(old.begin(), held, definedOutside) || std::any_of(heldEnd, old.end(), definedOutside))
        return std::nullopt;
    std::vector<LinkDefinition> definitions(old.begin(), held);
    std::move(read.begin(), read.end(), std::back_inserter(definitions));
    for (auto after = heldEnd; after != old.end(); ++after) {
        definitions.push_back(*after);
        definitions.back().range.location += delta;
    }
    return definitions;
}

bool MarkdownDocument::reresolveReferences(State& state, const std::vector<LinkDefinition>& before, TextRange parsed)
{
    const auto labels = LinkReferences::changedLabels(before, state.definitions);
    if (!labels)
        return false;
    const std::vector<size_t> referring = LinkReferences::blocksReferring(state.text, state.blockRanges, *labels);
    // Past a few blocks in every four, the whole text parsed on all threads is as quick.
    if (4 * referring.size() > state.blockRanges.size())
        return false;
    for (const size_t index : referring) {
        if (parsed.contains(state.blockRanges.range(index).location))
            continue;
        auto block = blockParsedAlone(state, index);
        if (!block)
            return false;
        state.blockRanges = state.blockRanges.spliced(index, index + 1, {std::move(*block)}, 0, 0);
    }
    return true;
}

std::optional<BlockRange> MarkdownDocument::blockParsedAlone(const State& state, size_t index)
{
    const BlockList& blocks = state.blockRanges;
    const TextRange range = blocks.range(index);
    const qsizetype from = state.lineIndex.startOfLineHolding(range.location);
    const bool last = index + 1 == blocks.size();
    const qsizetype to
        = last ? state.text.size() : state.lineIndex.startOfLineHolding(blocks.range(index + 1).location);
    // Blocks that share a line are parsed with their neighbours or not at all, as is one whose open
    // fence reaches into the next block's first line.
    if ((index > 0 && blocks.range(index - 1).max() > from) || to < range.max()
        || BlockParser::fenceReachesLineAfter(*blocks[index].markup))
        return std::nullopt;
    BlockParser::Parsed parsed = BlockParser::parse(state.text, {from, to - from}, state.lineIndex, state.definitions);
    if (parsed.blocks.size() != 1 || !parsed.definitions.empty())
        return std::nullopt;
    BlockRange block = std::move(parsed.blocks.front());
    if (!last)
        block.utf16Range.length
            = std::min(block.utf16Range.length, blocks.range(index + 1).location - block.utf16Range.location);
    if (block.kind != blocks.kind(index) || block.utf16Range != range)
        return std::nullopt;
    return block;
}

bool MarkdownDocument::leavesOutDefinitions(
    const State& old, const QString& newText, const TextChange& change, Region& region)
{
    const std::vector<LinkDefinition>& definitions = old.definitions;
    const BlockList& blocks = old.blockRanges;
    const auto inRegion = [&](const LinkDefinition& definition) { return definition.range.intersects(region.range); };
    const auto first = std::find_if(definitions.begin(), definitions.end(), inRegion);
    if (first == definitions.end())
        return true;
    const auto last = std::find_if(definitions.rbegin(), definitions.rend(), inRegion).base();
    const auto firstBlockFrom = [&](qsizetype position) {
        return firstBlock(blocks, 0, [&](TextRange range) { return range.location >= position; });
    };
    // A paragraph of definitions between blocks, clear of the change and set off from the region by
    // a blank line, stays out of it: nothing in the region can reach it, nor it the region.
    const auto beforeChange = std::find_if(std::make_reverse_iterator(last), std::make_reverse_iterator(first),
        [&](const LinkDefinition& definition) { return definition.range.max() <= change.range.location; });
    if (beforeChange != std::make_reverse_iterator(first)) {
        const TextRange paragraph = beforeChange->range;
        const qsizetype next = firstBlockFrom(paragraph.max());
        if (next > 0 && blocks.range(size_t(next - 1)).max() > paragraph.location)
            return false;
        const qsizetype regionStart = old.lineIndex.startOfLineHolding(next < qsizetype(blocks.size()) ? blocks.range(size_t(next)).location : change.range.location);
        // Before the change the texts agree.
        if (regionStart < paragraph.max() || regionStart > change.range.location
            || !BlockParser::endsWithBlankLine(newText, regionStart))
            return false;
        region.range = {regionStart, region.range.max() - regionStart};
        region.first = next;
        region.followsDefinitions = true;
    }
    const auto afterChange = std::find_if(
        first, last, [&](const LinkDefinition& definition) { return definition.range.location > change.oldEnd(); });
    if (afterChange != last) {
        const TextRange paragraph = afterChange->range;
        const qsizetype next = firstBlockFrom(paragraph.location);
        if (old.lineIndex.startOfLineHolding(paragraph.location) != paragraph.location
            || (next > 0 && blocks.range(size_t(next - 1)).max() > paragraph.location)
            || (next < qsizetype(blocks.size()) && blocks.range(size_t(next)).location < paragraph.max()))
            return false;
        region.range.length = paragraph.location - region.range.location;
        region.end = next;
        region.precedesDefinitions = true;
    }
    return std::none_of(first, last, inRegion);
}

std::vector<BlockRange> MarkdownDocument::clamped(std::vector<BlockRange> blocks)
{
    for (size_t i = 0; i + 1 < blocks.size(); ++i) {
        TextRange& a = blocks[i].utf16Range;
        const qsizetype next = blocks[i + 1].utf16Range.location;
        if (a.location < next && next < a.max())
            a.length = next - a.location;
    }
    return blocks;
}

qsizetype MarkdownDocument::newlineCount(const QString& text, qsizetype from, qsizetype to)
{
    if (to <= from)
        return 0;
    return QStringView(text).sliced(from, to - from).count(u'\n');
}

} // namespace bw
