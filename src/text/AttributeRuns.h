#pragma once

#include "text/TextAttributes.h"
#include "text/TextRange.h"

#include <memory>
#include <vector>

namespace bw {

// The attribute runs of a text, in order, each reaching to the next one's start; neighbours never
// hold equal attributes. The runs live in a gap buffer whose gap stays where runs were last added
// or dropped: a pass that rewrites runs from the start of the text to its end carries each run
// across the gap once, and an edit near the last one moves only the runs between them. A restyle
// that keeps the number of runs rewrites them where they are, wherever the gap is. Runs after the
// gap keep their start relative to the end of the text, so a change of length moves none.
class AttributeRuns {
public:
    struct Run {
        qsizetype start = 0;
        std::shared_ptr<const TextAttributes> attributes;
    };

    AttributeRuns() = default;
    // The runs cover a text of textLength units, the first starting at 0.
    AttributeRuns(std::vector<Run> runs, qsizetype textLength);
    AttributeRuns(const AttributeRuns& other) = default;
    AttributeRuns(AttributeRuns&& other) noexcept;
    AttributeRuns& operator=(const AttributeRuns& other) = default;
    AttributeRuns& operator=(AttributeRuns&& other) noexcept;
    ~AttributeRuns() = default;

    static bool sameAttributes(
        const std::shared_ptr<const TextAttributes>& a, const std::shared_ptr<const TextAttributes>& b);

    size_t size() const { return m_slots.size() - (m_gapEnd - m_gapStart); }
    qsizetype start(size_t run) const;
    qsizetype end(size_t run) const { return run + 1 < size() ? start(run + 1) : m_textLength; }
    const std::shared_ptr<const TextAttributes>& attributes(size_t run) const { return m_slots[slot(run)].attributes; }
    // The run that holds the index, which must lie inside the text.
    size_t find(qsizetype index) const;

    // The runs over the range give way to inserted, whose starts are positions in the text after
    // the change and which covers replacementLength units from the range's start; the runs after
    // the range move along, and neighbours that come out equal are merged.
    void replace(TextRange range, qsizetype replacementLength, const std::vector<Run>& inserted);

private:
    size_t slot(size_t run) const { return run < m_gapStart ? run : run + (m_gapEnd - m_gapStart); }
    void moveGapTo(size_t run);
    // Makes the gap hold at least least runs.
    void widenGap(size_t least);
    void narrowGap();

    std::vector<Run> m_slots;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
    qsizetype m_textLength = 0;
};

} // namespace bw
