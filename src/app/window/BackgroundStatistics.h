#pragma once

#include "document/RunningStatistics.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

// A document's counts for its window: a whole text is counted on a worker from a snapshot of it,
// and the changes made meanwhile are applied when the counts are next read, so that the window's
// thread only ever recounts the lines a change touched. Texts are known by their document
// revision and never held: the editor may change its string in place.
class BackgroundStatistics {
public:
    // Counts the whole text and hands the counts back on the window's thread.
    using Counter = std::function<void(const QString& text, std::function<void(RunningStatistics)> done)>;

    // Counts on a worker thread with the count given.
    static Counter workerCounter(std::function<RunningStatistics(const QString&)> count
        = [](const QString& text) { return RunningStatistics(text); });

    // arrived runs on the window's thread once counts come back from the counter.
    explicit BackgroundStatistics(std::function<void()> arrived, Counter counter = {});

    // The counts after the front matter when they are of this revision, whose text this is; else
    // nothing, and the text is counted unless a count is already under way.
    std::optional<DocumentStatistics> of(const QString& text, quint64 revision);
    // The counts of this text or of an earlier one; nothing before the first count arrives.
    std::optional<DocumentStatistics> latest() const;

    // Whether the counts, or the count under way, follow this revision: only then does its next
    // change need to be given to update().
    bool follows(quint64 revision) const;
    // Catches up with one change of the revision followed, which makes the revision given: the
    // text after it, its range there and its old length.
    void update(const QString& text, const TextChange& change, quint64 revision);

private:
    void count(const QString& text, quint64 revision);
    void arrive(RunningStatistics counted);
    // Joins a change into the one that the counts have yet to catch up with.
    void addPending(const TextChange& change);

    std::function<void()> m_arrived;
    Counter m_counter;
    std::optional<RunningStatistics> m_counts;
    // The revision the counts reach once the pending change is applied.
    quint64 m_revision = 0;
    // The changes made since the counted text, as one: from the first place any of them touched
    // to the last, in the text now, and that stretch's length in the counted text.
    std::optional<TextChange> m_pending;
    bool m_counting = false;
    // Tells a count that arrives after this has gone that there is no one to give it to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace bw
