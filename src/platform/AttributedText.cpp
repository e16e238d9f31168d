/*
 * Keeps a string beside a sorted list of runs, each with a start and shared attributes that hold
 * until the next run starts, and logs edits under rising revisions. Attribute changes go through
 * rewriteRuns, character changes through replaceRuns, and both merge equal neighbours. Attribute
 * writes wait in m_touched and m_runsBefore until settled: when editing ends, before a character
 * change, or when a revision or the changes are asked for. A reader hands its last revision to
 * changesSince and gets the later changes, or nothing if it must start afresh.
 */
#include "platform/AttributedText.h"

#include <algorithm>

namespace bw {

namespace {

// Enough for every reader that keeps up with the edits; older readers start afresh.
constexpr size_t kLogLimit = 4096;

// Static because attributesAt returns a reference, and an empty text has no run to refer to.
const TextAttributes& noAttributes()
{
    static const TextAttributes none;
    return none;
}

// Comparing pointers first makes runs that share one object cheap to match. Otherwise both
// pointers have to be non-null.
bool equal(const std::shared_ptr<const TextAttributes>& a, const std::shared_ptr<const TextAttributes>& b)
{
    return a == b || *a == *b;
}

} // namespace

AttributedText::AttributedText(const QString& string, const TextAttributes& attributes)
    : m_string(string)
{
    // A text with characters has a first run at 0; an empty one has no runs, so attributes given
    // with an empty string are not kept.
    if (!m_string.isEmpty())
        m_runs.push_back({0, std::make_shared<const TextAttributes>(attributes)});
}

// A copy has no readers yet: it starts at the original's revision without its log.
AttributedText::AttributedText(const AttributedText& other)
    : m_string(other.m_string)
    , m_runs(other.m_runs)
    , m_revision(other.revision())
{
}

AttributedText::AttributedText(AttributedText&& other) noexcept
{
    // Settling turns pending writes into log entries, which is why m_touched and m_runsBefore need
    // not be moved. The log comes along, so a reader can go on from the same revision with the new
    // object.
    other.settleAttributeWrites();
    m_string = std::move(other.m_string);
    m_runs = std::move(other.m_runs);
    m_log = std::move(other.m_log);
    m_revision = other.m_revision;
}

AttributedText& AttributedText::operator=(const AttributedText& other)
{
    if (this != &other) {
        m_string = other.m_string;
        m_runs = other.m_runs;
        // The new revision lies above both old ones: 5 here and 9 there give 10. With the log
        // empty, a reader of either text gets nothing from changesSince and starts afresh.
        forgetLog(std::max(m_revision, other.revision()) + 1);
    }
    return *this;
}

AttributedText& AttributedText::operator=(AttributedText&& other) noexcept
{
    if (this != &other) {
        // Taken before the moves, because revision() settles pending writes and needs the other
        // text's runs in place for that.
        const quint64 revision = std::max(m_revision, other.revision()) + 1;
        m_string = std::move(other.m_string);
        m_runs = std::move(other.m_runs);
        forgetLog(revision);
    }
    return *this;
}

// Finds the last run that starts at or before index. With starts 0, 5 and 9, index 4 gives run 0
// and index 5 gives run 1. An index past the end gives the last run; with no runs the answer is 0,
// which callers must not use.
size_t AttributedText::runIndex(qsizetype index) const
{
    const auto after = std::upper_bound(
        m_runs.begin(), m_runs.end(), index, [](qsizetype i, const Run& run) { return i < run.start; });
    return after == m_runs.begin() ? 0 : size_t(after - m_runs.begin() - 1);
}

// Runs store no length, so the last one ends where the string does. The answer holds only while
// m_runs and m_string agree.
qsizetype AttributedText::runEnd(size_t run) const
{
    return run + 1 < m_runs.size() ? m_runs[run + 1].start : length();
}

// Makes a run start at position and returns its index, or the number of runs for a position at or
// past the end. With starts 0 and 10 in a longer text, splitAt(4) leaves 0, 4 and 10 and returns
// 1. Both halves share their attributes, so the caller has to merge afterwards.
size_t AttributedText::splitAt(qsizetype position)
{
    if (position >= length())
        return m_runs.size();
    const size_t run = runIndex(position);
    if (m_runs[run].start == position)
        return run;
    m_runs.insert(m_runs.begin() + qsizetype(run) + 1, Run{position, m_runs[run].attributes});
    return run + 1;
}

// Merges equal neighbours from the run before first to the run after last and takes the others as
// merged already. std::unique keeps the earliest run of an equal group, whose start is the right
// one for the whole group.
void AttributedText::mergeEqualRuns(size_t first, size_t last)
{
    if (m_runs.empty())
        return;
    const size_t from = first > 0 ? first - 1 : 0;
    const size_t to = std::min(last + 2, m_runs.size());
    if (to <= from)
        return;
    const auto begin = m_runs.begin() + qsizetype(from);
    const auto end = m_runs.begin() + qsizetype(to);
    const auto kept
        = std::unique(begin, end, [](const Run& a, const Run& b) { return equal(a.attributes, b.attributes); });
    m_runs.erase(kept, end);
}

const TextAttributes& AttributedText::attributesAt(qsizetype index, TextRange* effectiveRange) const
{
    if (m_runs.empty()) {
        if (effectiveRange)
            *effectiveRange = {0, 0};
        return noAttributes();
    }
    // Positions outside the text are clamped: -1 reads the first character, length() the last.
    const size_t run = runIndex(std::clamp<qsizetype>(index, 0, length() - 1));
    if (effectiveRange)
        *effectiveRange = {m_runs[run].start, runEnd(run) - m_runs[run].start};
    return *m_runs[run].attributes;
}

void AttributedText::rewriteRuns(TextRange range, const AttributesOf& inside)
{
    range = range.clampedTo(length());
    if (range.isEmpty())
        return;
    // Has to come before the runs change, since settling later compares against the old ones.
    noteAttributeWrite(range);
    // The touched runs and a neighbour on each side are rebuilt into a small list, merged as they
    // go, and spliced back with at most one move of the runs after them: a long text has many
    // runs, and moving them for every split is what made restyling a few blocks slow.
    const size_t firstTouched = runIndex(range.location);
    const size_t lastTouched = runIndex(range.max() - 1);
    const size_t from = firstTouched > 0 ? firstTouched - 1 : 0;
    const size_t to = std::min(lastTouched + 2, m_runs.size());
    std::vector<Run> pieces;
    // A range inside a single run cuts it in three, two more than there were.
    pieces.reserve(to - from + 2);
    const auto append = [&](qsizetype start, const std::shared_ptr<const TextAttributes>& attributes) {
        if (pieces.empty() || !equal(pieces.back().attributes, attributes))
            pieces.push_back({start, attributes});
    };
    // A run yields up to three pieces: before, inside and after the range. A run from 0 to 10 with
    // a range from 3 to 6 gives pieces starting at 0, 3 and 6.
    for (size_t run = from; run < to; ++run) {
        const qsizetype start = m_runs[run].start;
        const qsizetype end = runEnd(run);
        const std::shared_ptr<const TextAttributes>& attributes = m_runs[run].attributes;
        if (start < range.location)
            append(start, attributes);
        if (start < range.max() && end > range.location)
            append(std::max(start, range.location), inside(attributes));
        if (end > range.max())
            append(std::max(start, range.max()), attributes);
    }
    spliceRuns(from, to, std::move(pieces));
    if (m_editingDepth == 0)
        settleAttributeWrites();
}

// Overwrites the slots both lists have in common, then erases the surplus or inserts the rest.
// Replacing 3 runs by 5 assigns three and inserts two.
void AttributedText::spliceRuns(size_t first, size_t last, std::vector<Run> replacement)
{
    const size_t replaced = last - first;
    const size_t common = std::min(replaced, replacement.size());
    std::move(replacement.begin(), replacement.begin() + qsizetype(common), m_runs.begin() + qsizetype(first));
    if (replacement.size() < replaced)
        m_runs.erase(m_runs.begin() + qsizetype(first + common), m_runs.begin() + qsizetype(last));
    else
        m_runs.insert(m_runs.begin() + qsizetype(last),
            std::make_move_iterator(replacement.begin() + qsizetype(common)),
            std::make_move_iterator(replacement.end()));
}

void AttributedText::modifyRuns(TextRange range, const std::function<TextAttributes(const TextAttributes&)>& change)
{
    // Runs apart often share their attributes; reuse the answer for the same input.
    std::shared_ptr<const TextAttributes> previousIn;
    std::shared_ptr<const TextAttributes> previousOut;
    rewriteRuns(range, [&](const std::shared_ptr<const TextAttributes>& attributes) {
        // Comparing addresses is enough, because previousIn keeps its object alive and so its
        // address cannot be taken by another one.
        if (attributes != previousIn) {
            previousIn = attributes;
            TextAttributes changed = change(*attributes);
            // An answer equal to the input returns the old pointer, so a write that changes
            // nothing keeps the sharing.
            previousOut
                = changed == *attributes ? attributes : std::make_shared<const TextAttributes>(std::move(changed));
        }
        return previousOut;
    });
}

void AttributedText::setAttributes(const TextAttributes& attributes, TextRange range)
{
    // One object serves the whole range, so its pieces merge into a single run on the pointer test
    // alone.
    const auto replacement = std::make_shared<const TextAttributes>(attributes);
    rewriteRuns(range, [&](const std::shared_ptr<const TextAttributes>&) { return replacement; });
}

void AttributedText::addAttributes(const TextAttributes& attributes, TextRange range)
{
    modifyRuns(range, [&](const TextAttributes& old) {
        TextAttributes changed = old;
        changed.merge(attributes);
        return changed;
    });
}

void AttributedText::removeAttribute(TextAttribute key, TextRange range)
{
    modifyRuns(range, [&](const TextAttributes& old) {
        TextAttributes changed = old;
        changed.remove(key);
        return changed;
    });
}

// Visits the part of each run that lies in the range, in order. The visitor must not change this
// text, since the loop and the reference it receives depend on m_runs.
void AttributedText::enumerateAttributes(TextRange range, const RunVisitor& visit) const
{
    range = range.clampedTo(length());
    if (range.isEmpty())
        return;
    for (size_t run = runIndex(range.location); run < m_runs.size() && m_runs[run].start < range.max(); ++run) {
        const TextRange runRange{m_runs[run].start, runEnd(run) - m_runs[run].start};
        visit(*m_runs[run].attributes, runRange.intersection(range));
    }
}

// Joins neighbouring runs that agree on key even where other attributes differ. The visitor gets
// the attributes of the first run in the stretch, so only the value of key holds for all of it.
void AttributedText::enumerateAttribute(TextAttribute key, TextRange range, const RunVisitor& visit) const
{
    const TextAttributes* held = nullptr;
    TextRange stretch;
    enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange runRange) {
        if (held && held->sameValue(key, attributes)) {
            stretch.length += runRange.length;
            return;
        }
        if (held)
            visit(*held, stretch);
        held = &attributes;
        stretch = runRange;
    });
    // The last stretch has no later run to end it.
    if (held)
        visit(*held, stretch);
}

// Has to run before m_string changes, because splitAt measures against the old length. The starts
// in inserted are already positions in this text.
void AttributedText::replaceRuns(TextRange range, qsizetype replacementLength, std::vector<Run> inserted)
{
    const qsizetype change = replacementLength - range.length;
    const size_t first = splitAt(range.location);
    // Splitting the start first means this index already counts the run that split may have added,
    // and a later split leaves first valid.
    const size_t last = splitAt(range.max());
    m_runs.erase(m_runs.begin() + qsizetype(first), m_runs.begin() + qsizetype(last));
    // Replacing 2 characters by 5 moves the later runs by 3.
    for (size_t run = first; run < m_runs.size(); ++run)
        m_runs[run].start += change;
    m_runs.insert(m_runs.begin() + qsizetype(first), inserted.begin(), inserted.end());
    mergeEqualRuns(first, first + inserted.size());
}

void AttributedText::replaceCharacters(TextRange range, const QString& replacement)
{
    // Pending writes are held in positions this edit is about to shift, so they are settled first.
    settleAttributeWrites();
    range = range.clampedTo(length());
    std::vector<Run> inserted;
    if (!replacement.isEmpty()) {
        std::shared_ptr<const TextAttributes> attributes;
        if (!m_runs.empty()) {
            // New characters take the attributes of the first one replaced. A pure insertion takes
            // those of the character before it, or at position 0 those of the first character.
            const qsizetype source = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
            attributes = m_runs[runIndex(std::min(source, length() - 1))].attributes;
        } else {
            attributes = std::make_shared<const TextAttributes>();
        }
        inserted.push_back({range.location, std::move(attributes)});
    }
    replaceRuns(range, replacement.size(), std::move(inserted));
    m_string.replace(range.location, range.length, replacement);
    logCharacterChange(range, replacement.size());
}

void AttributedText::replaceCharacters(TextRange range, const AttributedText& replacement)
{
    settleAttributeWrites();
    range = range.clampedTo(length());
    // The replacement keeps its own attributes. Its starts count from its own beginning, so a run
    // at 3 put in at 10 starts at 13.
    std::vector<Run> inserted = replacement.m_runs;
    for (Run& run : inserted)
        run.start += range.location;
    replaceRuns(range, replacement.length(), std::move(inserted));
    m_string.replace(range.location, range.length, replacement.m_string);
    logCharacterChange(range, replacement.length());
}

AttributedText AttributedText::attributedSubstring(TextRange range) const
{
    range = range.clampedTo(length());
    AttributedText substring;
    substring.m_string = m_string.mid(range.location, range.length);
    // Starts become relative to the substring: for a range from 10, a run starting at 7 is clipped
    // to 10 and stored as 0. The run is looked up again to share its attributes, since the visitor
    // gets a plain reference.
    enumerateAttributes(range, [&](const TextAttributes&, TextRange runRange) {
        substring.m_runs.push_back(
            {runRange.location - range.location, m_runs[runIndex(runRange.location)].attributes});
    });
    return substring;
}

// A run that began earlier is listed as starting at the range's own start, so the list covers the
// range from its first position.
std::vector<AttributedText::Run> AttributedText::runsIn(TextRange range) const
{
    std::vector<Run> runs;
    if (range.isEmpty())
        return runs;
    for (size_t run = runIndex(range.location); run < m_runs.size() && m_runs[run].start < range.max(); ++run)
        runs.push_back({std::max(m_runs[run].start, range.location), m_runs[run].attributes});
    return runs;
}

// Grows one stretch over all pending writes and keeps the runs it had before them. A gap is taken
// in too: writes to 0–5 and 20–25 remember 0–25, and settling finds the gap unchanged.
void AttributedText::noteAttributeWrite(TextRange range)
{
    if (!m_touched) {
        m_touched = range;
        m_runsBefore = runsIn(range);
        return;
    }
    // Outside the stretch touched so far, today's runs are still those from before the writes.
    const TextRange touched = *m_touched;
    if (range.location < touched.location) {
        std::vector<Run> before = runsIn({range.location, touched.location - range.location});
        m_runsBefore.insert(m_runsBefore.begin(), before.begin(), before.end());
    }
    if (range.max() > touched.max())
        for (Run& run : runsIn({touched.max(), range.max() - touched.max()}))
            m_runsBefore.push_back(std::move(run));
    m_touched = touched.unionWith(range);
}

void AttributedText::settleAttributeWrites() const
{
    if (!m_touched)
        return;
    // Emptying the pending state here makes a second call do nothing.
    const TextRange touched = *std::exchange(m_touched, std::nullopt);
    const std::vector<Run> before = std::exchange(m_runsBefore, {});
    // Walks the old and the new runs side by side; each stretch where they differ is one change.
    std::optional<TextRange> differing;
    const auto close = [&] {
        if (differing)
            log({*differing, differing->length, 0, false});
        differing.reset();
    };
    size_t old = 0;
    size_t now = runIndex(touched.location);
    qsizetype position = touched.location;
    while (position < touched.max() && old < before.size() && now < m_runs.size()) {
        const qsizetype oldEnd = old + 1 < before.size() ? before[old + 1].start : touched.max();
        // Each step goes to the nearest end of an old or new run. Old starts 0 and 5 against new
        // starts 0 and 3, over 0 to 10, give steps ending at 3, 5 and 10.
        const qsizetype end = std::min({oldEnd, runEnd(now), touched.max()});
        // A write undone by a later one compares equal here and leaves no entry.
        if (equal(before[old].attributes, m_runs[now].attributes))
            close();
        else if (differing)
            differing->length = end - differing->location;
        else
            differing = TextRange{position, end - position};
        position = end;
        if (oldEnd == end)
            ++old;
        if (runEnd(now) == end)
            ++now;
    }
    // A difference that reaches the end of the stretch is still open.
    close();
}

// Replacing nothing by nothing is left out, but replacing text by the same text is logged as a
// change.
void AttributedText::logCharacterChange(TextRange range, qsizetype replacementLength)
{
    if (range.isEmpty() && replacementLength == 0)
        return;
    log({{range.location, replacementLength}, range.length, 0, true});
}

void AttributedText::log(TextChange change) const
{
    // Each entry takes the next number, and forgetLog empties the log whenever the revision jumps.
    // Logged revisions are therefore consecutive, which changesSince needs to turn one into an
    // index.
    change.revision = ++m_revision;
    m_log.push_back(change);
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
}

void AttributedText::forgetLog(quint64 revision)
{
    m_log.clear();
    m_touched.reset();
    m_runsBefore.clear();
    m_revision = revision;
}

// Asking in the middle of editing settles the writes made so far, so later ones are logged
// separately.
quint64 AttributedText::revision() const
{
    settleAttributeWrites();
    return m_revision;
}

std::optional<std::vector<TextChange>> AttributedText::changesSince(quint64 revision) const
{
    settleAttributeWrites();
    if (revision == m_revision)
        return std::vector<TextChange>{};
    // The log has to reach back to revision + 1. With entries 8 to 12, a reader at 7 gets all
    // five, one at 10 gets 11 and 12, and one at 6 gets nothing.
    if (revision > m_revision || m_log.empty() || m_log.front().revision > revision + 1)
        return std::nullopt;
    return std::vector<TextChange>(m_log.begin() + qsizetype(revision + 1 - m_log.front().revision), m_log.end());
}

void AttributedText::beginEditing()
{
    ++m_editingDepth;
}

// Pairs may nest, and the outermost one settles. Attribute writes in between are logged as their
// net difference, unless a character change or a query settles them sooner.
void AttributedText::endEditing()
{
    Q_ASSERT(m_editingDepth > 0);
    if (m_editingDepth > 0 && --m_editingDepth == 0)
        settleAttributeWrites();
}

} // namespace bw
