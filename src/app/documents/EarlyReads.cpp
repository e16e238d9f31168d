#include "app/documents/EarlyReads.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace bw {

namespace {

// Qt takes the first thread that uses it for the application's main thread, whose event loop the
// display connection wakes. A reading still under way when the application is made would hold
// that place, and keys and exposures would then wait for the window's next timer to be seen.
void claimQtMainThread()
{
    QThread::currentThread();
}

} // namespace

EarlyReads::EarlyReads(const QStringList& paths, qint64 sizeCap)
{
    claimQtMainThread();
    for (const QString& path : paths) {
        const QString canonical = DocumentReading::canonicalPath(path);
        if (m_readings.count(canonical))
            continue;
        // Stamped before the reading starts: a change while it runs then shows as a change.
        Stamp stamp = stampOf(canonical);
        std::future<Outcome> outcome = std::async(std::launch::async, [canonical, sizeCap]() -> Outcome {
            try {
                return DocumentReading::read(canonical, sizeCap);
            } catch (const FileError& error) {
                return error;
            }
        });
        m_readings.emplace(canonical, Reading{std::move(stamp), std::move(outcome)});
    }
}

std::optional<DocumentReading::Opened> EarlyReads::take(const QString& canonicalPath)
{
    const auto found = m_readings.find(canonicalPath);
    if (found == m_readings.end())
        return std::nullopt;
    Reading reading = std::move(found->second);
    m_readings.erase(found);
    while (!m_meanwhile.empty() && reading.outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const std::function<void()> step = std::move(m_meanwhile.front());
        m_meanwhile.erase(m_meanwhile.begin());
        step();
    }
    Outcome outcome = reading.outcome.get();
    if (stampOf(canonicalPath) != reading.stamp)
        return std::nullopt;
    if (const FileError* error = std::get_if<FileError>(&outcome))
        throw *error;
    return std::move(std::get<DocumentReading::Opened>(outcome));
}

void EarlyReads::finish()
{
    for (const auto& [path, reading] : m_readings)
        reading.outcome.wait();
}

EarlyReads::Stamp EarlyReads::stampOf(const QString& path)
{
    // A TextBundle's text is a member: the folder's own time would miss an edit of it.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isDir())
        return {info.lastModified(), info.size()};
    Stamp stamp;
    stamp.size = 0;
    for (const QFileInfo& member : QDir(path).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        stamp.modified = std::max(stamp.modified, member.lastModified());
        stamp.size += member.size();
    }
    return stamp;
}

} // namespace bw
