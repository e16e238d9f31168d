#pragma once

#include "platform/FileError.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace bw {

// The file writes of the exports. Failures are thrown as FileError with a message the export
// action shows; nothing half-written stays behind.
namespace ExportWriting {

// Replaces whatever stands at the path only once every byte is written.
void writeAtomically(const QString& path, const QByteArray& bytes);
// Writes a file that must not exist yet.
void writeNew(const QString& path, const QByteArray& bytes);
// Copies a regular file into a file that must not exist yet, its holes kept as holes. Anything
// else at the source (a folder, a FIFO, a device, or a symbolic link when links are refused) is
// refused.
void copyNew(const QString& source, const QString& target, RegularFile::Links links);
// True when both paths name regular files with the same bytes; links are not followed.
bool sameContents(const QString& first, const QString& second);
// Anything stands at the path, a dangling link included.
bool occupied(const QString& path);
// Makes the folder, which must not exist yet; its parent must.
void makeFolder(const QString& path);

FileError writeError(const QString& path, const QString& reason);
// A full disk or a quota in plain words when the system's error of the write tells of one, else
// the reason given.
QString reasonFor(int systemError, const QString& given);

} // namespace ExportWriting
} // namespace bw
