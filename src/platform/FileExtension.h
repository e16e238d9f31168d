#pragma once

#include <QString>

// A file name and the extension of the kind of file it names.
namespace bw::FileExtension {

// The path with the extension: kept when its last extension already is it (any letter case), else
// appended, so "Notes.md" saved as a TextBundle becomes "Notes.md.textbundle" and "Chapter v1.2"
// exported as Word becomes "Chapter v1.2.docx". An empty extension leaves the path as it is.
QString withExtension(const QString& path, const QString& extension);

} // namespace bw::FileExtension
