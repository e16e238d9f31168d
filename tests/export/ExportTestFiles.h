#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace bw::test {

QByteArray contents(const QString& path);
// The image in the format, e.g. "JPEG" or "TIFF".
QByteArray encoded(const QImage& image, const char* format);
// Fails the test when the file cannot be written.
void put(const QString& path, const QByteArray& bytes);
// Every path below the folder, relative to it and sorted; folders end in "/", links to folders do not.
QStringList tree(const QString& folder);

} // namespace bw::test
