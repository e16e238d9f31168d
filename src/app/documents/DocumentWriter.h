#pragma once

#include "document/files/MarkdownFile.h"
#include "platform/ContentType.h"
#include "platform/FileError.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QThreadPool;

namespace bw {

// Writes one document's snapshots off the GUI thread, one at a time and in the order asked, each
// atomically. Completions run on the GUI thread.
class DocumentWriter : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const std::optional<FileError>& error)>;

    struct Job {
        MarkdownFile snapshot;
        QString path;
        ContentType type;
        // Keep the members of the bundle standing at the path (the document's own); otherwise
        // whatever stands there is replaced whole.
        bool keepExisting = true;
        Completion completion;
        // Hears, before the completion, of members that could not be read (gone, or a FIFO, socket or
        // device) and were left out.
        std::function<void(const QStringList& paths)> leftOut;
        FileWrapper::Access access = FileWrapper::Access::asUmaskAllows;
    };

    DocumentWriter(QThreadPool& pool, QObject* parent = nullptr);
    // Waits for a write in flight; completions not yet run are dropped.
    ~DocumentWriter() override;

    void write(Job job);
    bool isWriting() const { return m_writing; }

    // The write itself, on whatever thread calls it; the members left out are added to the list.
    static std::optional<FileError> perform(const Job& job, QStringList* leftOut = nullptr);

private:
    void startNext();
    void finish(const std::optional<FileError>& error, const QStringList& leftOut);

    QThreadPool& m_pool;
    std::deque<Job> m_jobs;
    bool m_writing = false;
};

} // namespace bw
