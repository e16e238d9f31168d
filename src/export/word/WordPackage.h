#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace bw {

// A ZIP package made in memory: the entries in the order given, their names marked UTF-8, dated
// now. Text parts are deflated; pictures already compressed (PNG, JPEG, GIF) are stored as they
// are, since deflating them again costs time and saves nothing. Throws FileError with libzip's
// message; an archive that gives no bytes throws the generic write error.
namespace WordPackage {

struct Entry {
    QString path;
    QByteArray data;
    bool compressed = false;
};

QByteArray zipped(const std::vector<Entry>& entries);

} // namespace WordPackage
} // namespace bw
