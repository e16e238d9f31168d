/*
 * Carries a failed file operation's code, errno value and path, and words the errno as a sentence
 * for the user. The value is stored at construction, so later system calls cannot disturb it. For
 * permission errors cause() also probes the disk, so its answer reflects the state when it is
 * called, not when the operation failed.
 */
#include "FileError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bw {

namespace {

// False means any failure of the check, a missing path included, and access() judges by the real
// user, not the effective one.
bool allowed(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

FileError::FileError(Code code, const QString& message, int systemError, const QString& item)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_systemError(systemError)
    , m_item(item)
{
}

QString FileError::cause() const
{
    switch (m_systemError) {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("There is no space left for it on the disk.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case EACCES:
    case EPERM: {
        // A folder that may be entered but not written in is read-only to the writer.
        const QString folder = QFileInfo(m_item).absolutePath();
        const bool writing = m_code == Code::fileWriteUnknown || m_code == Code::fileWriteInvalidFileName;
        if (writing && !m_item.isEmpty() && allowed(folder, X_OK) && !allowed(folder, W_OK))
            return QStringLiteral("The folder is read-only.");
        // The existence test comes first because a missing file also fails W_OK and would be
        // called read-only.
        if (writing && QFileInfo::exists(m_item) && !allowed(m_item, W_OK))
            return QStringLiteral("The file is read-only.");
        return QStringLiteral("Permission denied.");
    }
    case ENAMETOOLONG:
        return QStringLiteral("The name is too long.");
    case ENOENT:
        return QStringLiteral("The file or its folder was not found.");
    case ENOTDIR:
        return QStringLiteral("A file stands where a folder should be.");
    case EISDIR:
        return QStringLiteral("A folder stands where a file should be.");
    case ELOOP:
    case EMLINK:
        return QStringLiteral("There are too many links in the path (links may point at each other).");
    default:
        // The text is copied at once, as strerror may reuse its buffer.
        return QString::fromLocal8Bit(std::strerror(m_systemError)) + QLatin1Char('.');
    }
}

} // namespace bw
