#pragma once

#include "text/AttributeRuns.h"
#include "text/ProposedChange.h"
#include "text/TextAttributes.h"
#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace bw {

// A string with attribute runs. The runs cover the whole string, neighbours never hold equal
// attributes, and locating the run of an index is a binary search; a write moves only the runs
// between it and the previous write, so restyling a few blocks touches only their runs and a
// pass over the whole text costs no more than the runs it writes. Positions are UTF-16 indices.
//
// Every change that really alters the text is logged with a revision number, so that any number of
// readers (layouts, a caret, marks) can each catch up from the revision they last saw. Attribute
// writes that leave a run as it was are no change.
class AttributedText {
public:
    using RunVisitor = std::function<void(const TextAttributes& attributes, TextRange range)>;

    // A string made for typing into (a text read from its file, one written anew because a reader
    // shares the old one) gets this share of its length free before it and after it, so that the
    // keys that follow move its characters within it instead of making it all again to grow.
    static constexpr qsizetype typingRoomShare = 64;

    AttributedText() = default;
    explicit AttributedText(const QString& string, const TextAttributes& attributes = {});
    AttributedText(const AttributedText& other);
    AttributedText(AttributedText&& other) noexcept;
    // Readers of the old content see everything as changed.
    AttributedText& operator=(const AttributedText& other);
    AttributedText& operator=(AttributedText&& other) noexcept;
    ~AttributedText() = default;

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
    // Replacements ascending and apart in the text as it is, made as one by one from the last
    // back, and logged so; the changes logged are returned in that order. The string is written
    // anew in one pass when one by one would move more characters than it holds (a Replace All
    // of thousands).
    std::vector<TextChange> replaceCharacters(std::span<const TextReplacement> replacements);

    AttributedText attributedSubstring(TextRange range) const;

    // Rises by one with every logged change.
    quint64 revision() const;
    // The revision of the last change of the characters (the content taken whole counts): a reader
    // that follows only the characters need not read attribute changes, which a full restyle of a
    // long text logs more of than the log keeps.
    quint64 charactersRevision() const { return m_charactersRevision; }
    // The changes made after the revision, oldest first; nothing when the log no longer reaches
    // back that far (the reader must then take everything as changed).
    std::optional<std::vector<TextChange>> changesSince(quint64 revision) const;

    // Attribute writes between these (nestable) are logged together at the outermost end, and
    // only where the attributes then differ from what they were before. Character replacements
    // are logged as they happen.
    void beginEditing();
    void endEditing();

private:
    using Run = AttributeRuns::Run;

    size_t runIndex(qsizetype index) const { return m_runs.find(index); }
    qsizetype runEnd(size_t run) const { return m_runs.end(run); }
    using AttributesOf
        = std::function<std::shared_ptr<const TextAttributes>(const std::shared_ptr<const TextAttributes>& attributes)>;
    // Gives every character of the range the attributes inside answers for its run's.
    void rewriteRuns(TextRange range, const AttributesOf& inside);
    void modifyRuns(TextRange range, const std::function<TextAttributes(const TextAttributes&)>& change);
    // The attributes to store: one of the few made last when it holds the same, so that writes
    // over many like blocks (the items of a long list) share one copy instead of making one each.
    std::shared_ptr<const TextAttributes> shared(TextAttributes attributes);
    // The runs over the range, cut to it.
    std::vector<Run> runsIn(TextRange range) const;
    // Keeps the runs an attribute write is about to change, for settleAttributeWrites().
    void noteAttributeWrite(TextRange range);
    // Logs the parts of the touched stretches whose attributes differ from before the writes.
    void settleAttributeWrites() const;
    qsizetype movedOneByOne(std::span<const TextReplacement> replacements) const;
    // The runs of replacing the range with that many characters.
    void replaceRuns(TextRange range, qsizetype replacementLength);
    void replaceInString(TextRange range, const QString& replacement);
    void replaceMovingHead(TextRange range, const QString& replacement);
    void logCharacterChange(TextRange range, qsizetype replacementLength);
    void log(TextChange change) const;
    void forgetLog(quint64 revision);

    QString m_string;
    AttributeRuns m_runs;
    std::array<std::shared_ptr<const TextAttributes>, 4> m_recentlyMade;
    size_t m_nextMade = 0;
    int m_editingDepth = 0;
    // The log is completed lazily: reading it settles attribute writes still pending.
    mutable std::deque<TextChange> m_log;
    mutable quint64 m_revision = 0;
    quint64 m_charactersRevision = 0;
    // Stretches written since the outermost beginEditing(), apart and in order, each with its runs
    // from before the writes.
    struct Touched {
        TextRange range;
        std::deque<Run> runsBefore;
    };
    void logDifferingRuns(const Touched& touched) const;
    mutable std::vector<Touched> m_touched;
};

} // namespace bw
