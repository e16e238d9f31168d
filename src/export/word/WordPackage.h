#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace bw {

// A ZIP package made in memory: the entries in the order given, deflated, their names marked
// UTF-8, dated now. Throws FileError with libzip's message; an archive that gives no bytes
// throws the generic write error.
namespace WordPackage {

struct Entry {
    QString path;
    QByteArray data;
};

QByteArray zipped(const std::vector<Entry>& entries);

} // namespace WordPackage
} // namespace bw
