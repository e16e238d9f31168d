/*
 * Keeps the statistics of a text current without counting it on the calling thread. of() starts a
 * full count when none fits the revision and returns nothing until it has arrived; later edits
 * come through update() and adjust the finished counts. Edits made during a count are joined into
 * m_pending, which of() applies once it is given the matching text.
 */
#include "app/window/BackgroundStatistics.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace bw {

// The watcher lives on the calling thread, so done runs there and that thread needs an event loop.
// It is connected before setFuture() so that a quick finish is not missed.
BackgroundStatistics::Counter BackgroundStatistics::workerCounter(
    std::function<RunningStatistics(const QString&)> count)
{
    return [count = std::move(count)](const QString& text, std::function<void(RunningStatistics)> done) {
        auto* watcher = new QFutureWatcher<RunningStatistics>;
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
            done(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run([count, text] { return count(text); }));
    };
}

BackgroundStatistics::BackgroundStatistics(std::function<void()> arrived, Counter counter)
    : m_arrived(std::move(arrived))
    , m_counter(counter ? std::move(counter) : workerCounter())
{
}

std::optional<DocumentStatistics> BackgroundStatistics::of(const QString& text, quint64 revision)
{
    const auto counted = [&] { return m_counts && !m_counting && m_revision == revision; };
    // While a count runs no second one starts, even for another revision; a mismatch is settled by
    // the next call after it arrives.
    if (!counted() && !m_counting)
        count(text, revision);
    // A counter may answer at once.
    if (!counted())
        return std::nullopt;
    if (m_pending) {
        m_counts->update(text, *m_pending);
        m_pending.reset();
    }
    return m_counts->afterFrontMatter();
}

// May lag behind the text: pending edits are not included, and during a recount these are still
// the earlier counts.
std::optional<DocumentStatistics> BackgroundStatistics::latest() const
{
    return m_counts ? std::optional(m_counts->afterFrontMatter()) : std::nullopt;
}

bool BackgroundStatistics::follows(quint64 revision) const
{
    return (m_counts || m_counting) && m_revision == revision;
}

// Call this only after a count has been started, since the last branch uses m_counts unchecked.
// Once an edit is pending, later ones must join it, because m_counts has not seen the first.
void BackgroundStatistics::update(const QString& text, const TextChange& change, quint64 revision)
{
    m_revision = revision;
    if (m_counting || m_pending)
        addPending(change);
    else
        m_counts->update(text, change);
}

void BackgroundStatistics::addPending(const TextChange& change)
{
    if (!m_pending) {
        m_pending = change;
        return;
    }
    // The stretch grows by the text the change reaches beyond it, which is as the counted text
    // held it, then moves its end with the change.
    TextChange& joined = *m_pending;
    // Say 3 characters were inserted at 10, then 2 at 15 are replaced by 5. The stretch runs from
    // 10 to 17, the old length grows from 0 to 4, and the new range is 10 with length 7 + 3 = 10.
    const qsizetype start = std::min(joined.range.location, change.range.location);
    const qsizetype end = std::max(joined.range.max(), change.oldEnd());
    joined.oldLength += (joined.range.location - start) + (end - joined.range.max());
    joined.range = {start, end - start + change.changeInLength()};
}

void BackgroundStatistics::count(const QString& text, quint64 revision)
{
    // The state is set before m_counter runs, as its answer may come within the call. Pending
    // edits are dropped because this text already contains them.
    m_counting = true;
    m_revision = revision;
    m_pending.reset();
    const std::weak_ptr<bool> alive = m_alive;
    m_counter(text, [this, alive](RunningStatistics counted) {
        // Once the owner of m_alive is gone the answer is discarded without touching this.
        if (alive.lock())
            arrive(std::move(counted));
    });
}

// m_pending is kept, since it holds edits made after the count began. The callback comes last, so
// it can call of() and find the counts in place.
void BackgroundStatistics::arrive(RunningStatistics counted)
{
    m_counts = std::move(counted);
    m_counting = false;
    m_arrived();
}

} // namespace bw
