/*
 * Gives tests a temporary folder to fill with files, addressed by relative path or file URL, and
 * makes GoogleTest print URLs as text.
 */
#pragma once

#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Stands outside the namespace because GoogleTest looks for it where QUrl is declared.
inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString().toStdString();
}

namespace bw::test {

// A temporary folder to put documents in.
class Folder {
public:
    Folder() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    QUrl url(const QString& relative = QString()) const { return QUrl::fromLocalFile(path(relative)); }

    // Makes the file (and its folders) with the given contents.
    QUrl touch(const QString& relative, const QByteArray& contents = QByteArray()) const
    {
        const QString file = path(relative);
        // Opening a file for writing doesn't create its folders, so they are made first.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(contents);
        return QUrl::fromLocalFile(file);
    }

private:
    // Deletes the folder and its contents when the Folder goes.
    QTemporaryDir m_dir;
};

} // namespace bw::test
