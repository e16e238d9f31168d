/*
 * Words the explaining part of a failure alert, naming the item by the path the caller passes and
 * taking only the cause or message from the error.
 */
#include "app/documents/FileErrorText.h"

#include "app/startup/AlertText.h"

#include <QDir>
#include <QFileInfo>

namespace bw::FileErrorText {

namespace {

QString folderOf(const QString& path)
{
    return AlertText::shown(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

} // namespace

QString reason(const FileError& error)
{
    const QString cause = error.cause();
    return cause.isEmpty() ? AlertText::shown(error.message()) : cause;
}

QString notWritten(const FileError& error, const QString& path)
{
    // Only the last extension is dropped: "Notes.v2.md" shows as "Notes.v2". One arg() call for
    // all values keeps a "%2" in a file name from being filled in.
    return QStringLiteral("“%1” could not be written in the folder “%2”. %3")
        .arg(AlertText::shown(QFileInfo(path).completeBaseName()), folderOf(path), reason(error));
}

QString draftNotWritten(const FileError& error, const QString& draftPath)
{
    return QStringLiteral("Its draft could not be written in the folder “%1”. %2")
        .arg(folderOf(draftPath), reason(error));
}

} // namespace bw::FileErrorText
