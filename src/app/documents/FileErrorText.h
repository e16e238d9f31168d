#pragma once

#include "platform/FileError.h"

#include <QString>

namespace bw {

// What an alert says about a failed write or read under its first line: the item the writer knows
// (its name and folder, never a staging item of the writer's own) and why, in plain words.
namespace FileErrorText {

// The cause the system gave, else the error's own message, as one line.
QString reason(const FileError& error);
// "“Name” could not be written in the folder “…”." and the reason; the name is the path's
// display name.
QString notWritten(const FileError& error, const QString& path);
// The same for an untitled document, whose only file is its draft.
QString draftNotWritten(const FileError& error, const QString& draftPath);

} // namespace FileErrorText
} // namespace bw
