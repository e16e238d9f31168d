#pragma once

#include "app/documents/SaveOperation.h"
#include "platform/ContentType.h"

#include <QList>
#include <QString>

namespace bw {

// One file type per document: a screenplay is written as Fountain, a file saved in place keeps
// its own type, and every other save of Markdown makes a TextBundle.
namespace SaveTypes {

// The types a save may write, narrowed from the offered ones.
QList<ContentType> writableTypes(
    SaveOperation operation, const ContentType& documentType, bool hasFile, const QList<ContentType>& offered);

// The path with the type's extension: kept when it already ends in it (any letter case), else
// appended, so "Notes.md" saved as a TextBundle becomes "Notes.md.textbundle".
QString withExtension(const QString& path, const ContentType& type);

} // namespace SaveTypes
} // namespace bw
