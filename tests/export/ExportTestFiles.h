#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bw::test {

QByteArray contents(const QString& path);
// Fails the test when the file cannot be written.
void put(const QString& path, const QByteArray& bytes);
// Every path below the folder, relative to it and sorted; folders end in "/", links to folders do not.
QStringList tree(const QString& folder);

} // namespace bw::test
