/*
 * Builds an archive in a temporary file and renames it over the destination at the end. The
 * constructor reserves and opens that file, the add methods register entries, and commit() has
 * libzip read the sources and write them out, so trouble with an added file may show only there.
 * Failures throw, and the destructor clears away what was not committed. Nothing may be added
 * after a successful commit(), which gives up the handle.
 */
#include "export/ZipArchive.h"

#include "export/ExportWriting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace bw {

namespace {

constexpr int temporaryAttempts = 100;

// A new empty file beside the destination, made with the mode a new file gets, which the
// archive keeps.
QString reserveTemporary(const QString& destination)
{
    const QFileInfo info(destination);
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        // In the destination's own folder, because rename() cannot move a file from one file
        // system to another.
        const QString path = info.dir().filePath(u'.' + info.fileName() + u'.'
            + QString::number(QRandomGenerator::global()->generate64(), 36));
        // O_EXCL refuses a name already taken, so no existing file is opened; EEXIST alone leads
        // to another try.
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            ::close(descriptor);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    throw ExportWriting::writeError(destination, QString::fromLocal8Bit(std::strerror(errno)));
}

// libzip's own words name its step ("Seek error: No space left on device"); a full disk or a
// quota is said plainly.
QString archiveReason(zip_t* archive)
{
    zip_error_t* error = zip_get_error(archive);
    const int systemError = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return ExportWriting::reasonFor(systemError, QString::fromLocal8Bit(zip_strerror(archive)));
}

} // namespace

ZipArchive::ZipArchive(const QString& destination)
    : m_destination(destination)
    , m_temporary(reserveTemporary(destination))
{
    int error = 0;
    // The reserved file is empty; ZIP_TRUNCATE starts afresh instead of reading it as an archive.
    m_archive = zip_open(QFile::encodeName(m_temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        // The destructor does not run for a constructor that throws, so the file is removed here.
        QFile::remove(m_temporary);
        throw ExportWriting::writeError(destination, text);
    }
}

ZipArchive::~ZipArchive()
{
    // Drops the entries without writing. After a successful commit both members are empty and
    // nothing happens here.
    if (m_archive)
        zip_discard(m_archive);
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool ZipArchive::isSafeName(const QString& name)
{
    // A backslash separates parts for some readers.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (name.isEmpty())
        return false;
    const QStringList parts = name.split(separators);
    // A leading, trailing or doubled separator yields an empty part, so /a, a/ and a//b are
    // refused.
    return std::none_of(parts.begin(), parts.end(),
        [](const QString& part) { return part.isEmpty() || part == u"." || part == u".."; });
}

void ZipArchive::fail(const QString& reason)
{
    throw ExportWriting::writeError(m_destination, reason);
}

void ZipArchive::addFolder(const QString& name)
{
    if (!isSafeName(name))
        fail(QCoreApplication::translate("ZipArchive", "The name “%1” cannot stand in an archive.").arg(name));
    if (zip_dir_add(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        fail(archiveReason(m_archive));
}

void ZipArchive::add(const QString& name, zip_source_t* source)
{
    if (!source)
        fail(archiveReason(m_archive));
    if (!isSafeName(name)) {
        // libzip owns a source only once zip_file_add() has succeeded; before that, and when it
        // fails, it has to be freed here.
        zip_source_free(source);
        fail(QCoreApplication::translate("ZipArchive", "The name “%1” cannot stand in an archive.").arg(name));
    }
    const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(archiveReason(m_archive));
    }
    if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
        fail(archiveReason(m_archive));
}

void ZipArchive::addBytes(const QString& name, const QByteArray& bytes)
{
    // The copy in the list keeps the bytes alive until libzip reads them; the final 0 tells libzip
    // not to free them.
    const QByteArray& kept = m_buffers.emplace_back(bytes);
    add(name, zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0));
}

void ZipArchive::addFile(const QString& name, const QString& path)
{
    // Length 0 reads to the end of the file.
    add(name, zip_source_file(m_archive, QFile::encodeName(path).constData(), 0, 0));
}

void ZipArchive::commit()
{
    if (zip_close(m_archive) != 0)
        fail(archiveReason(m_archive));
    // zip_close() frees the handle only on success. After a failure it stays set for the
    // destructor to discard.
    m_archive = nullptr;
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_destination).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_temporary.clear();
}

} // namespace bw
