#pragma once

#include <QString>
#include <QStringList>

// Qt's folder listings leave out every entry whose name is not UTF-8 (a folder zipped in a legacy
// code page): whoever copies or saves a folder by its listing would lose such entries unseen.
namespace bw::UndecodableNames {

// The entries of the folder that Qt's listings leave out, in the order the system gives them,
// each decoded as near as it goes; empty for a folder that cannot be listed.
QStringList in(const QString& folder);

} // namespace bw::UndecodableNames
