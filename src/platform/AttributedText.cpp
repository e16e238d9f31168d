#include "platform/AttributedText.h"

#include <algorithm>

namespace bw {

namespace {

const TextAttributes& noAttributes()
{
    static const TextAttributes none;
    return none;
}

bool equal(const std::shared_ptr<const TextAttributes>& a, const std::shared_ptr<const TextAttributes>& b)
{
    return a == b || *a == *b;
}

} // namespace

AttributedText::AttributedText(const QString& string, const TextAttributes& attributes)
    : m_string(string)
{
    if (!m_string.isEmpty())
        m_runs.push_back({0, std::make_shared<const TextAttributes>(attributes)});
}

size_t AttributedText::runIndex(qsizetype index) const
{
    const auto after = std::upper_bound(
        m_runs.begin(), m_runs.end(), index, [](qsizetype i, const Run& run) { return i < run.start; });
    return after == m_runs.begin() ? 0 : size_t(after - m_runs.begin() - 1);
}

qsizetype AttributedText::runEnd(size_t run) const
{
    return run + 1 < m_runs.size() ? m_runs[run + 1].start : length();
}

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
    // The touched runs and a neighbour on each side are rebuilt into a small list, merged as they
    // go, and spliced back with at most one move of the runs after them: a long text has many
    // runs, and moving them for every split is what made restyling a few blocks slow.
    const size_t firstTouched = runIndex(range.location);
    const size_t lastTouched = runIndex(range.max() - 1);
    const size_t from = firstTouched > 0 ? firstTouched - 1 : 0;
    const size_t to = std::min(lastTouched + 2, m_runs.size());
    std::vector<Run> pieces;
    pieces.reserve(to - from + 2);
    const auto append = [&](qsizetype start, const std::shared_ptr<const TextAttributes>& attributes) {
        if (pieces.empty() || !equal(pieces.back().attributes, attributes))
            pieces.push_back({start, attributes});
    };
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
    recordEdit(range, range.length, false);
}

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
        if (attributes != previousIn) {
            previousIn = attributes;
            TextAttributes changed = change(*attributes);
            previousOut
                = changed == *attributes ? attributes : std::make_shared<const TextAttributes>(std::move(changed));
        }
        return previousOut;
    });
}

void AttributedText::setAttributes(const TextAttributes& attributes, TextRange range)
{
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
    if (held)
        visit(*held, stretch);
}

void AttributedText::replaceRuns(TextRange range, qsizetype replacementLength, std::vector<Run> inserted)
{
    const qsizetype change = replacementLength - range.length;
    const size_t first = splitAt(range.location);
    const size_t last = splitAt(range.max());
    m_runs.erase(m_runs.begin() + qsizetype(first), m_runs.begin() + qsizetype(last));
    for (size_t run = first; run < m_runs.size(); ++run)
        m_runs[run].start += change;
    m_runs.insert(m_runs.begin() + qsizetype(first), inserted.begin(), inserted.end());
    mergeEqualRuns(first, first + inserted.size());
}

void AttributedText::replaceCharacters(TextRange range, const QString& replacement)
{
    range = range.clampedTo(length());
    std::vector<Run> inserted;
    if (!replacement.isEmpty()) {
        std::shared_ptr<const TextAttributes> attributes;
        if (!m_runs.empty()) {
            const qsizetype source = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
            attributes = m_runs[runIndex(std::min(source, length() - 1))].attributes;
        } else {
            attributes = std::make_shared<const TextAttributes>();
        }
        inserted.push_back({range.location, std::move(attributes)});
    }
    replaceRuns(range, replacement.size(), std::move(inserted));
    m_string.replace(range.location, range.length, replacement);
    recordEdit(range, replacement.size(), true);
}

void AttributedText::replaceCharacters(TextRange range, const AttributedText& replacement)
{
    range = range.clampedTo(length());
    std::vector<Run> inserted = replacement.m_runs;
    for (Run& run : inserted)
        run.start += range.location;
    replaceRuns(range, replacement.length(), std::move(inserted));
    m_string.replace(range.location, range.length, replacement.m_string);
    recordEdit(range, replacement.length(), true);
}

AttributedText AttributedText::attributedSubstring(TextRange range) const
{
    range = range.clampedTo(length());
    AttributedText substring;
    substring.m_string = m_string.mid(range.location, range.length);
    enumerateAttributes(range, [&](const TextAttributes&, TextRange runRange) {
        substring.m_runs.push_back(
            {runRange.location - range.location, m_runs[runIndex(runRange.location)].attributes});
    });
    return substring;
}

void AttributedText::recordEdit(TextRange range, qsizetype replacementLength, bool characters)
{
    const TextRange changed{range.location, replacementLength};
    if (!m_edit) {
        m_edit = Edit{changed, replacementLength - range.length, characters};
        return;
    }
    // Carry the earlier edited range over the new change, then join the two.
    const qsizetype change = replacementLength - range.length;
    const auto moved = [&](qsizetype position) {
        if (position <= range.location)
            return position;
        if (position >= range.max())
            return position + change;
        return changed.max();
    };
    const qsizetype start = std::min(moved(m_edit->range.location), changed.location);
    const qsizetype end = std::max(moved(m_edit->range.max()), changed.max());
    m_edit->range = {start, end - start};
    m_edit->changeInLength += change;
    m_edit->charactersChanged = m_edit->charactersChanged || characters;
}

std::optional<AttributedText::Edit> AttributedText::takeEdit()
{
    return std::exchange(m_edit, std::nullopt);
}

} // namespace bw
