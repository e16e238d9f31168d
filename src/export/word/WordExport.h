#pragma once

#include "export/PreparedExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace bw {

class ExportAssets;
struct ExportStores;

// A document as a Word file (Office Open XML WordprocessingML, transitional): the body of the
// prepared text, its footnotes and review comments, fixed styles and numbering, pictures embedded.
namespace WordExport {

// The package bytes; nothing is written to disk. Linked media files go into the assets; pictures
// never do. Only files that ExportSources admits are read; the links it refused go into leftOut.
// Throws FileError.
QByteArray docx(ExportStores& stores, const QString& text, const QUrl& document, ExportAssets* assets,
    QStringList* leftOut = nullptr);

const QString& styles();
QString contentTypes(bool footnotes, bool comments);
QString commentsXML(const std::vector<PreparedExport::Comment>& comments);
// One paragraph holding the note's mark, a space and the note's runs.
QString footnoteXML(int number, const QString& runs);

} // namespace WordExport
} // namespace bw
