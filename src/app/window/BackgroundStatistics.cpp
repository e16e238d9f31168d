#include "app/window/BackgroundStatistics.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace bw {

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

std::optional<DocumentStatistics> BackgroundStatistics::of(const QString& text)
{
    const auto counted = [&] { return m_counts && m_counts->counts(text); };
    if (!counted() && !m_counting)
        count(text);
    // A counter may answer at once.
    return counted() ? std::optional(m_counts->afterFrontMatter()) : std::nullopt;
}

std::optional<DocumentStatistics> BackgroundStatistics::latest() const
{
    return m_counts ? std::optional(m_counts->afterFrontMatter()) : std::nullopt;
}

bool BackgroundStatistics::follows(const QString& text) const
{
    if (!m_counting)
        return m_counts && m_counts->counts(text);
    const QString& last = m_changesWhileCounting.empty() ? *m_counting : m_changesWhileCounting.back().text;
    return text.size() == last.size() && (text.constData() == last.constData() || text.isEmpty());
}

void BackgroundStatistics::update(const QString& text, const TextChange& change)
{
    if (m_counting)
        m_changesWhileCounting.push_back({text, change});
    else if (m_counts)
        m_counts->update(text, change);
}

void BackgroundStatistics::count(const QString& text)
{
    m_counting = text;
    m_changesWhileCounting.clear();
    const std::weak_ptr<bool> alive = m_alive;
    m_counter(text, [this, alive](RunningStatistics counted) {
        if (alive.lock())
            arrive(std::move(counted));
    });
}

void BackgroundStatistics::arrive(RunningStatistics counted)
{
    m_counts = std::move(counted);
    for (const Change& change : m_changesWhileCounting)
        m_counts->update(change.text, change.change);
    m_counting.reset();
    m_changesWhileCounting.clear();
    m_arrived();
}

} // namespace bw
