/*
 * Queues save jobs and runs them one by one on a thread pool. startNext() hands the front job to
 * the pool, and its result is queued back to this object's thread, where finish() reports it and
 * starts the next. m_jobs and m_writing have no lock, so write() must be called on that thread
 * too.
 */
#include "app/documents/DocumentWriter.h"

#include <QThreadPool>

namespace bw {

DocumentWriter::DocumentWriter(QThreadPool& pool, QObject* parent)
    : QObject(parent)
    , m_pool(pool)
{
}

DocumentWriter::~DocumentWriter()
{
    // The running write posts its end to this object; it must not outlive it.
    if (m_writing)
        m_pool.waitForDone();
}

void DocumentWriter::write(Job job)
{
    m_jobs.push_back(std::move(job));
    if (!m_writing)
        startNext();
}

std::optional<FileError> DocumentWriter::perform(const Job& job, QStringList* leftOut)
{
    try {
        const QStringList missing = job.snapshot.save(job.path, job.type,
            job.keepExisting ? MarkdownFile::Existing::keepMembers : MarkdownFile::Existing::replaceWhole, job.access);
        if (leftOut)
            *leftOut << missing;
        return std::nullopt;
    } catch (const FileError& error) {
        return error;
    } catch (const std::exception& error) {
        return FileError(FileError::Code::fileWriteUnknown, QString::fromUtf8(error.what()));
    }
}

void DocumentWriter::startNext()
{
    if (m_jobs.empty())
        return;
    m_writing = true;
    // The reference stays valid while write() appends, since a deque's push_back moves no element,
    // and the job is popped only in finish().
    const Job& job = m_jobs.front();
    m_pool.start([this, job] {
        QStringList leftOut;
        const auto error = perform(job, &leftOut);
        QMetaObject::invokeMethod(this, [this, error, leftOut] { finish(error, leftOut); }, Qt::QueuedConnection);
    });
}

void DocumentWriter::finish(const std::optional<FileError>& error, const QStringList& leftOut)
{
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_writing = false;
    if (!leftOut.isEmpty() && job.leftOut)
        job.leftOut(leftOut);
    if (job.completion)
        job.completion(error);
    // The job is popped and m_writing cleared before the callbacks, so a completion may call
    // write(), which then starts the next job itself; this check keeps a second one from starting
    // beside it.
    if (!m_writing)
        startNext();
}

} // namespace bw
