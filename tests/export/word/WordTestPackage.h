#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace bw::test {

struct PackageEntry {
    QString name;
    QByteArray data;
};

// The entries of a ZIP package in the order they stand in it; fails the test when it is no archive,
// or when an entry under "word/media/" is not stored or any other is not deflated.
std::vector<PackageEntry> unzipped(const QByteArray& package);
QByteArray entry(const std::vector<PackageEntry>& entries, const QString& name);

// Where the children of w:pPr, w:rPr, w:style, w:lvl and w:tblPr leave the sequence the
// WordprocessingML schema gives them (or are no child the schema knows there), one line each.
QStringList schemaOrderFaults(const QByteArray& xml);

} // namespace bw::test
