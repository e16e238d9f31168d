#include "platform/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

bool RegularFile::open(QFile& file, Links links)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    struct stat status;
    // Looking first spares devices the side effects of being opened at all.
    const int looked = links == Links::follow ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status);
    if (looked != 0 || !S_ISREG(status.st_mode))
        return false;
    // Without O_NONBLOCK, opening a FIFO waits for a writer. The path may be swapped after the
    // look above, so what counts is the kind of the descriptor actually opened.
    const int descriptor = ::open(path.constData(),
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0));
    if (descriptor < 0)
        return false;
    // Some network file systems honour O_NONBLOCK on regular files too; reads must not fail early.
    const int flags = ::fcntl(descriptor, F_GETFL);
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

QString RegularFile::descriptorPath(const QFile& file)
{
    return QStringLiteral("/proc/self/fd/%1").arg(file.handle());
}

} // namespace bw
