/*
 * Reads, writes, encodes and lists files for the export tests, so that a test can lay out a
 * folder, run an export and compare what stands there afterwards.
 */
#include "ExportTestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace bw::test {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this function: the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList tree(const QString& folder)
{
    const QDir base(folder);
    QStringList paths;
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        const bool folderItself = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        paths.append(base.relativeFilePath(found) + (folderItself ? "/" : ""));
    }
    // The iterator promises no order; sorting by code unit puts "Notes.html" before "assets/".
    paths.sort();
    return paths;
}

} // namespace bw::test
