/*
 * Keeps a string and its attribute runs in step and records what changed under rising revision
 * numbers, so that a reader can catch up from the revision it last saw. Attribute writes are not
 * logged at once: the runs they cover are remembered first, and settling compares these with the
 * present ones, so a write that restores the old look leaves no entry. Settling happens after a
 * lone write, at the end of the outermost editing group, and before a character change or a
 * question about revisions. Character changes update runs and string together and are logged
 * immediately.
 */
#include "text/AttributedText.h"

#include <algorithm>
#include <iterator>

namespace bw {

namespace {

// Enough for every reader that keeps up with the edits; older readers start afresh.
constexpr size_t kLogLimit = 4096;

const TextAttributes& noAttributes()
{
    static const TextAttributes none;
    return none;
}

} // namespace

AttributedText::AttributedText(const QString& string, const TextAttributes& attributes)
    : m_string(string)
{
    // An empty text has no runs at all, and the attributes given for it are dropped.
    if (!m_string.isEmpty())
        m_runs = AttributeRuns({{0, std::make_shared<const TextAttributes>(attributes)}}, m_string.size());
}

// A copy has no readers yet: it starts at the original's revision without its log.
AttributedText::AttributedText(const AttributedText& other)
    : m_string(other.m_string)
    , m_runs(other.m_runs)
    , m_revision(other.revision())
    , m_charactersRevision(other.m_charactersRevision)
{
}

AttributedText::AttributedText(AttributedText&& other) noexcept
{
    // Settling needs the runs still in place, and it puts pending writes into the log that moves
    // along. Readers of the source can therefore continue with the new object.
    other.settleAttributeWrites();
    m_string = std::move(other.m_string);
    m_runs = std::move(other.m_runs);
    m_log = std::move(other.m_log);
    m_revision = other.m_revision;
    m_charactersRevision = other.m_charactersRevision;
}

AttributedText& AttributedText::operator=(const AttributedText& other)
{
    if (this != &other) {
        m_string = other.m_string;
        m_runs = other.m_runs;
        // The new revision lies above both texts', so no reader of either can take its old number
        // for current: 7 and 12 give 13. With the log empty, such readers are told to start
        // afresh.
        forgetLog(std::max(m_revision, other.revision()) + 1);
    }
    return *this;
}

AttributedText& AttributedText::operator=(AttributedText&& other) noexcept
{
    if (this != &other) {
        // Has to come before the moves, since asking for the revision may settle writes by reading
        // the other text's runs.
        const quint64 revision = std::max(m_revision, other.revision()) + 1;
        m_string = std::move(other.m_string);
        m_runs = std::move(other.m_runs);
        forgetLog(revision);
    }
    return *this;
}

const TextAttributes& AttributedText::attributesAt(qsizetype index, TextRange* effectiveRange) const
{
    if (m_runs.size() == 0) {
        if (effectiveRange)
            *effectiveRange = {0, 0};
        return noAttributes();
    }
    // An index before the start or past the end is answered by the first or last run, so asking at
    // the end of the text is allowed.
    const size_t run = runIndex(std::clamp<qsizetype>(index, 0, length() - 1));
    if (effectiveRange)
        *effectiveRange = {m_runs.start(run), runEnd(run) - m_runs.start(run)};
    return *m_runs.attributes(run);
}

void AttributedText::rewriteRuns(TextRange range, const AttributesOf& inside)
{
    range = range.clampedTo(length());
    if (range.isEmpty())
        return;
    // Must precede the replacement, because it saves the runs as they are before this write.
    noteAttributeWrite(range);
    std::vector<Run> rewritten = runsIn(range);
    for (Run& run : rewritten)
        run.attributes = inside(run.attributes);
    // The range is replaced by the same number of units, so positions stay put and only attributes
    // change.
    m_runs.replace(range, range.length, rewritten);
    if (m_editingDepth == 0)
        settleAttributeWrites();
}

void AttributedText::modifyRuns(TextRange range, const std::function<TextAttributes(const TextAttributes&)>& change)
{
    // Runs apart often share their attributes; reuse the answer for the same input.
    std::shared_ptr<const TextAttributes> previousIn;
    std::shared_ptr<const TextAttributes> previousOut;
    rewriteRuns(range, [&](const std::shared_ptr<const TextAttributes>& attributes) {
        if (attributes != previousIn) {
            previousIn = attributes;
            TextAttributes changed = change(*attributes);
            // An unchanged result hands back the old pointer, which lets later comparisons succeed
            // without looking at the contents.
            previousOut = changed == *attributes ? attributes : shared(std::move(changed));
        }
        return previousOut;
    });
}

std::shared_ptr<const TextAttributes> AttributedText::shared(TextAttributes attributes)
{
    for (const auto& made : m_recentlyMade) {
        if (made && *made == attributes)
            return made;
    }
    auto made = std::make_shared<const TextAttributes>(std::move(attributes));
    // The recent results form a ring: once it is full, the newest takes the place of the oldest.
    // Sharing equal attributes saves memory and makes most equality tests a pointer comparison.
    m_recentlyMade[m_nextMade++ % m_recentlyMade.size()] = made;
    return made;
}

void AttributedText::setAttributes(const TextAttributes& attributes, TextRange range)
{
    // One pointer serves the entire range, so the runs in it merge into a single one.
    const auto replacement = shared(attributes);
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

void AttributedText::enumerateAttributes(TextRange range, const RunVisitor& visit) const
{
    range = range.clampedTo(length());
    if (range.isEmpty())
        return;
    // The loop goes by run numbers, so the visitor must not change this text. The first and last
    // runs are cut to the range before they are passed on.
    for (size_t run = runIndex(range.location); run < m_runs.size() && m_runs.start(run) < range.max(); ++run) {
        const TextRange runRange{m_runs.start(run), runEnd(run) - m_runs.start(run)};
        visit(*m_runs.attributes(run), runRange.intersection(range));
    }
}

void AttributedText::enumerateAttribute(TextAttribute key, TextRange range, const RunVisitor& visit) const
{
    const TextAttributes* held = nullptr;
    TextRange stretch;
    enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange runRange) {
        // Runs that differ only in other attributes are joined: runs of 3 and 4 units with the
        // same value for the key are visited once as 7 units. The visitor receives the attributes
        // of the first run in the stretch, so only the key's value holds for all of it.
        if (held && held->sameValue(key, attributes)) {
            stretch.length += runRange.length;
            return;
        }
        if (held)
            visit(*held, stretch);
        held = &attributes;
        stretch = runRange;
    });
    if (held)
        visit(*held, stretch);
}

void AttributedText::replaceCharacters(TextRange range, const QString& replacement)
{
    // Pending writes are noted in positions from before this change and would point at the wrong
    // text after it.
    settleAttributeWrites();
    range = range.clampedTo(length());
    // The runs go first, as choosing the attributes for the new text relies on the length before
    // the change.
    replaceRuns(range, replacement.size());
    replaceInString(range, replacement);
    logCharacterChange(range, replacement.size());
}

std::vector<TextChange> AttributedText::replaceCharacters(std::span<const TextReplacement> replacements)
{
    settleAttributeWrites();
    // Rewriting the whole string costs about its length, so it pays once the separate moves would
    // add up to more.
    const bool inOnePass = movedOneByOne(replacements) > length();
    std::vector<TextChange> made;
    // From the last back, so that each range still stands where it was given, in the runs and in
    // the string; written in one pass, the string changes only at the end.
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r) {
        if (r->range.isEmpty() && r->replacement.isEmpty())
            continue;
        const TextRange range = r->range.clampedTo(length());
        replaceRuns(range, r->replacement.size());
        if (!inOnePass)
            replaceInString(range, r->replacement);
        logCharacterChange(range, r->replacement.size());
        // The changes are returned in the order they were made, the last range first, each with
        // the revision it was logged under.
        made.push_back({{range.location, r->replacement.size()}, range.length, m_revision, true});
    }
    if (inOnePass && !made.empty())
        m_string = withReplacements(m_string, replacements);
    return made;
}

// The characters that making the replacements one by one would move: each moves the shorter side
// of the text around it, unless it keeps the length.
qsizetype AttributedText::movedOneByOne(std::span<const TextReplacement> replacements) const
{
    qsizetype moved = 0;
    qsizetype growth = 0;
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r) {
        // The growth of the replacements further back is already part of the text after this one.
        // In 100 units, inserting one unit at 90 and one at 10 moves 10 and then min(10, 91) = 10,
        // so 20 in all.
        if (r->replacement.size() != r->range.length)
            moved += std::min(r->range.location, length() + growth - r->range.max());
        growth += r->replacement.size() - r->range.length;
    }
    return moved;
}

void AttributedText::replaceRuns(TextRange range, qsizetype replacementLength)
{
    std::vector<Run> inserted;
    if (replacementLength > 0) {
        std::shared_ptr<const TextAttributes> attributes;
        if (m_runs.size() > 0) {
            // New text takes the attributes of the first unit it replaces, or of the unit before
            // it when it is purely inserted: inserting at 5 looks at unit 4, replacing 2 units at
            // 5 looks at unit 5. At the very start there is nothing before, so the first unit
            // counts.
            const qsizetype source = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
            attributes = m_runs.attributes(runIndex(std::min(source, length() - 1)));
        } else {
            // An empty text has no run to inherit from, so the first characters begin without
            // attributes.
            attributes = std::make_shared<const TextAttributes>();
        }
        inserted.push_back({range.location, std::move(attributes)});
    }
    m_runs.replace(range, replacementLength, inserted);
}

void AttributedText::replaceCharacters(TextRange range, const AttributedText& replacement)
{
    settleAttributeWrites();
    range = range.clampedTo(length());
    // This variant keeps the replacement's own attributes. Its runs count from 0 there and are
    // shifted to where the text will stand here.
    std::vector<Run> inserted = replacement.runsIn({0, replacement.length()});
    for (Run& run : inserted)
        run.start += range.location;
    m_runs.replace(range, replacement.length(), inserted);
    replaceInString(range, replacement.m_string);
    logCharacterChange(range, replacement.length());
}

void AttributedText::replaceInString(TextRange range, const QString& replacement)
{
    if (m_string.isDetached()) {
        // A replacement of equal length moves neither side and is simply written over the old
        // characters.
        if (range.location < m_string.size() - range.max() && replacement.size() != range.length)
            replaceMovingHead(range, replacement);
        else
            m_string.replace(range.location, range.length, replacement);
        return;
    }
    // Readers of the last revision (a save's snapshot while it is written) share the string: write
    // the new one in a single pass rather than copying the whole old one before moving its tail,
    // into the middle of room at both ends, or the next change would write it all anew to grow.
    const QStringView old(m_string);
    const qsizetype size = old.size() - range.length + replacement.size();
    const qsizetype room = size / typingRoomShare;
    QString changed(room + size + room, Qt::Uninitialized);
    QChar* out = changed.data() + room;
    out = std::copy_n(old.data(), range.location, out);
    out = std::copy_n(replacement.constData(), replacement.size(), out);
    std::copy(old.data() + range.max(), old.data() + old.size(), out);
    // Cutting the length keeps the allocation, so the units dropped here remain as room after the
    // last character.
    changed.truncate(room + size);
    // Taking characters off the front leaves their room before the string.
    changed.remove(0, room);
    m_string = std::move(changed);
}

// The string keeps room before its first character as well as after its last: a change nearer
// the start moves the text before it there, instead of the longer text after it.
void AttributedText::replaceMovingHead(TextRange range, const QString& replacement)
{
    const qsizetype growth = replacement.size() - range.length;
    // Replacing the b of abcdef with XY grows by one: a filler goes in front, a slides left over
    // it, and XY lands at 1, giving aXYcdef.
    if (growth > 0) {
        m_string.prepend(QString(growth, QChar()));
        // Fetched only after the prepend, which may have moved the characters to another block.
        QChar* data = m_string.data();
        std::copy_n(data + growth, range.location, data);
        std::copy_n(replacement.constData(), replacement.size(), data + range.location);
        return;
    }
    QChar* data = m_string.data();
    // When shrinking, the head slides right and the surplus is cut from the front. Replacing bcd
    // in abcdef with X moves a to 2, writes X at 3 and removes two units, giving aXef. The copy
    // goes backwards because the two places can overlap.
    std::copy_backward(data, data + range.location, data + range.location - growth);
    std::copy_n(replacement.constData(), replacement.size(), data + range.location - growth);
    m_string.remove(0, -growth);
}

AttributedText AttributedText::attributedSubstring(TextRange range) const
{
    range = range.clampedTo(length());
    std::vector<Run> runs = runsIn(range);
    for (Run& run : runs)
        run.start -= range.location;
    // The piece is a text of its own and takes over neither the log nor the revision.
    AttributedText substring;
    substring.m_string = m_string.mid(range.location, range.length);
    substring.m_runs = AttributeRuns(std::move(runs), range.length);
    return substring;
}

std::vector<AttributedText::Run> AttributedText::runsIn(TextRange range) const
{
    std::vector<Run> runs;
    if (range.isEmpty())
        return runs;
    // The first start is raised to the range's start. Ends are not stored: each run reaches to the
    // next, and the last to the end of the range, which callers have to remember.
    for (size_t run = runIndex(range.location); run < m_runs.size() && m_runs.start(run) < range.max(); ++run)
        runs.push_back({std::max(m_runs.start(run), range.location), m_runs.attributes(run)});
    return runs;
}

void AttributedText::noteAttributeWrite(TextRange range)
{
    // Writes far apart keep stretches of their own: restyling a block at the top and one at the
    // bottom of a long text (the caret's jump to its end) keeps no runs of the text between.
    auto first = std::lower_bound(m_touched.begin(), m_touched.end(), range.location,
        [](const Touched& touched, qsizetype location) { return touched.range.max() < location; });
    // Stretches stay sorted and apart, so those from first up to last are the ones that the range
    // overlaps or touches. With stretches of 5 units at 0 and at 20, a write of 15 units at 5
    // touches both and joins them into 25 units at 0.
    auto last = first;
    while (last != m_touched.end() && last->range.location <= range.max())
        ++last;
    if (first == last) {
        const std::vector<Run> before = runsIn(range);
        m_touched.insert(first, Touched{range, {before.begin(), before.end()}});
        return;
    }
    // Outside the stretches touched so far, today's runs are still those from before the writes.
    Touched& joined = *first;
    // Only the part before the stretch is read from the present runs; inside it they may already
    // be rewritten. A run cut at the seam is listed twice with equal attributes, which the later
    // comparison tolerates.
    if (range.location < joined.range.location) {
        const std::vector<Run> before = runsIn({range.location, joined.range.location - range.location});
        joined.runsBefore.insert(joined.runsBefore.begin(), before.begin(), before.end());
        joined.range = {range.location, joined.range.max() - range.location};
    }
    // Takes in the runs from the joined stretch's end to `end`, which no write has touched.
    const auto reach = [&](qsizetype end) {
        for (Run& run : runsIn({joined.range.max(), end - joined.range.max()}))
            joined.runsBefore.push_back(std::move(run));
        joined.range = {joined.range.location, end - joined.range.location};
    };
    for (auto next = std::next(first); next != last; ++next) {
        // Fills the space up to the next stretch before adding that stretch's saved runs, so the
        // runs stay in order and cover the joined range without holes.
        reach(next->range.location);
        std::move(next->runsBefore.begin(), next->runsBefore.end(), std::back_inserter(joined.runsBefore));
        joined.range = joined.range.unionWith(next->range);
    }
    if (range.max() > joined.range.max())
        reach(range.max());
    m_touched.erase(std::next(first), last);
}

void AttributedText::settleAttributeWrites() const
{
    // The list is emptied before it is walked, so each write is settled once and a call with
    // nothing pending does nothing.
    for (const Touched& touched : std::exchange(m_touched, {}))
        logDifferingRuns(touched);
}

void AttributedText::logDifferingRuns(const Touched& touched) const
{
    const std::deque<Run>& before = touched.runsBefore;
    const TextRange range = touched.range;
    // Walks the old and the new runs side by side; each stretch where they differ is one change.
    std::optional<TextRange> differing;
    const auto close = [&] {
        // Attributes alone changed, so the length is the same before and after. The revision of 0
        // is filled in when the change is logged.
        if (differing)
            log({*differing, differing->length, 0, false});
        differing.reset();
    };
    size_t old = 0;
    size_t now = runIndex(range.location);
    qsizetype position = range.location;
    while (position < range.max() && old < before.size() && now < m_runs.size()) {
        const qsizetype oldEnd = old + 1 < before.size() ? before[old + 1].start : range.max();
        // Each step ends at the nearest boundary of either side, so both have a single run
        // throughout it. If 10 units of one look now have another from 4 on, the steps are 0 to 4,
        // equal, and 4 to 10, different, and one change of 6 units at 4 is logged.
        const qsizetype end = std::min({oldEnd, runEnd(now), range.max()});
        if (AttributeRuns::sameAttributes(before[old].attributes, m_runs.attributes(now)))
            close();
        else if (differing)
            differing->length = end - differing->location;
        else
            differing = TextRange{position, end - position};
        position = end;
        // Both sides may end at the same position, so each is tested by itself.
        if (oldEnd == end)
            ++old;
        if (runEnd(now) == end)
            ++now;
    }
    close();
}

void AttributedText::logCharacterChange(TextRange range, qsizetype replacementLength)
{
    // A change that neither removes nor adds anything gets no revision, so readers are not woken
    // for it.
    if (range.isEmpty() && replacementLength == 0)
        return;
    log({{range.location, replacementLength}, range.length, 0, true});
    // Taken after logging, which is what raises the revision.
    m_charactersRevision = m_revision;
}

void AttributedText::log(TextChange change) const
{
    // Entries get consecutive numbers with no holes, and changesSince depends on this to compute
    // an entry's place.
    change.revision = ++m_revision;
    m_log.push_back(change);
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
}

void AttributedText::forgetLog(quint64 revision)
{
    m_log.clear();
    // Pending writes refer to runs that have been replaced, so comparing them with the new ones
    // would mean nothing.
    m_touched.clear();
    m_revision = revision;
    m_charactersRevision = revision;
}

quint64 AttributedText::revision() const
{
    // Inside an editing group too, the number returned covers the writes made so far.
    settleAttributeWrites();
    return m_revision;
}

std::optional<std::vector<TextChange>> AttributedText::changesSince(quint64 revision) const
{
    settleAttributeWrites();
    if (revision == m_revision)
        return std::vector<TextChange>{};
    // Gives no answer for a revision from the future, for one whose later changes have left the
    // log, or after an assignment emptied it. With entries 8 to 12, revision 7 can still be
    // served, but 6 cannot because change 7 is gone.
    if (revision > m_revision || m_log.empty() || m_log.front().revision > revision + 1)
        return std::nullopt;
    // With the same entries, revision 10 starts at place 10 + 1 - 8 = 3 and returns changes 11 and
    // 12.
    return std::vector<TextChange>(m_log.begin() + qsizetype(revision + 1 - m_log.front().revision), m_log.end());
}

void AttributedText::beginEditing()
{
    // Groups nest, and attribute writes are collected until the outermost one ends, so several
    // passes over the same text are compared once.
    ++m_editingDepth;
}

void AttributedText::endEditing()
{
    Q_ASSERT(m_editingDepth > 0);
    // The assertion disappears in release builds; there this test keeps an unmatched call from
    // taking the depth below zero.
    if (m_editingDepth > 0 && --m_editingDepth == 0)
        settleAttributeWrites();
}

} // namespace bw
