#pragma once

#include "document/RunningStatistics.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

// A document's counts for its window: a whole text is counted on a worker from a snapshot of it,
// and the changes made meanwhile are applied when the counts arrive, so that the window's thread
// only ever recounts the lines a change touched.
class BackgroundStatistics {
public:
    // Counts the whole text and hands the counts back on the window's thread.
    using Counter = std::function<void(const QString& text, std::function<void(RunningStatistics)> done)>;

    // Counts on a worker thread with the count given.
    static Counter workerCounter(std::function<RunningStatistics(const QString&)> count
        = [](const QString& text) { return RunningStatistics(text); });

    // arrived runs on the window's thread once counts come back from the counter.
    explicit BackgroundStatistics(std::function<void()> arrived, Counter counter = {});

    // The counts after the front matter when they are of this very text; else nothing, and the
    // text is counted unless a count is already under way.
    std::optional<DocumentStatistics> of(const QString& text);
    // The counts of this text or of an earlier one; nothing before the first count arrives.
    std::optional<DocumentStatistics> latest() const;

    // Whether the counts, or the count under way, follow this text: only then does a change of it
    // need to be given to update().
    bool follows(const QString& text) const;
    // Catches up with one change of the text follows() took: its range in the new text and its
    // old length.
    void update(const QString& text, const TextChange& change);

private:
    struct Change {
        QString text;
        TextChange change;
    };

    void count(const QString& text);
    void arrive(RunningStatistics counted);

    std::function<void()> m_arrived;
    Counter m_counter;
    std::optional<RunningStatistics> m_counts;
    // While a count is under way: the text it counts, then each change made since, with the text
    // after it.
    std::optional<QString> m_counting;
    std::vector<Change> m_changesWhileCounting;
    // Tells a count that arrives after this has gone that there is no one to give it to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace bw
