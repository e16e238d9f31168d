#pragma once

#include "platform/TextAttributes.h"
#include "platform/TextRange.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

// A string with attribute runs. The runs cover the whole string, neighbours never hold equal
// attributes, and locating the run of an index is a binary search, so restyling a few blocks of
// a large text touches only their runs. Positions are UTF-16 indices of the string.
class AttributedText {
public:
    using RunVisitor = std::function<void(const TextAttributes& attributes, TextRange range)>;

    // What changed since the last takeEdit(): the range of the changed characters and attributes
    // in today's text, and how much longer the text became.
    struct Edit {
        TextRange range;
        qsizetype changeInLength = 0;
        bool charactersChanged = false;

        friend bool operator==(const Edit&, const Edit&) = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString& string, const TextAttributes& attributes = {});

    const QString& string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }

    // The attributes at the index and, when asked, the whole run that holds them (the longest
    // range with the same attributes). An index at or past the end reads the last character.
    const TextAttributes& attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const;

    // Replaces every attribute of the range.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    // Sets the attributes that attributes holds and leaves the others.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void removeAttribute(TextAttribute key, TextRange range);

    // Every run inside the range, cut to it, in order.
    void enumerateAttributes(TextRange range, const RunVisitor& visit) const;
    // The longest stretches inside the range over which the key keeps one value (or stays unset).
    void enumerateAttribute(TextAttribute key, TextRange range, const RunVisitor& visit) const;

    // New characters take the attributes of the first character they replace; an insertion
    // takes those of the character before it (or after it, at the start).
    void replaceCharacters(TextRange range, const QString& replacement);
    void replaceCharacters(TextRange range, const AttributedText& replacement);

    AttributedText attributedSubstring(TextRange range) const;

    // The changes made since the last call, and forgets them; nothing when there were none.
    std::optional<Edit> takeEdit();

private:
    struct Run {
        qsizetype start = 0;
        std::shared_ptr<const TextAttributes> attributes;
    };

    size_t runIndex(qsizetype index) const;
    qsizetype runEnd(size_t run) const;
    // Makes a run begin at the position and answers its index (the run count at the end).
    size_t splitAt(qsizetype position);
    // Merges equal neighbours among the runs first - 1 … last + 1.
    void mergeEqualRuns(size_t first, size_t last);
    using AttributesOf
        = std::function<std::shared_ptr<const TextAttributes>(const std::shared_ptr<const TextAttributes>& attributes)>;
    // Gives every character of the range the attributes inside answers for its run's.
    void rewriteRuns(TextRange range, const AttributesOf& inside);
    // Replaces the runs first … last - 1, moving the runs after them at most once.
    void spliceRuns(size_t first, size_t last, std::vector<Run> replacement);
    void modifyRuns(TextRange range, const std::function<TextAttributes(const TextAttributes&)>& change);
    void replaceRuns(TextRange range, qsizetype replacementLength, std::vector<Run> inserted);
    void recordEdit(TextRange range, qsizetype replacementLength, bool characters);

    QString m_string;
    std::vector<Run> m_runs;
    std::optional<Edit> m_edit;
};

} // namespace bw
