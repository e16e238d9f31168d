#include "export/word/WordPackage.h"

#include "platform/FileError.h"

#include <QCoreApplication>

#include <ctime>
#include <memory>
#include <zip.h>

namespace bw {

namespace {

// The fastest level: on the repetitive XML of a long document level 3 takes about 40 % longer for
// a tenth less XML, zlib's default three times as long for a fifth less, while the pictures, stored
// as they are, make most of a package anyway.
constexpr zip_uint32_t deflateLevel = 1;

struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Source = std::unique_ptr<zip_source_t, SourceRelease>;
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

[[noreturn]] void fail(const char* reason)
{
    throw FileError(FileError::Code::fileWriteUnknown, QString::fromLocal8Bit(reason));
}

[[noreturn]] void fail(zip_error_t& error)
{
    const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw FileError(FileError::Code::fileWriteUnknown, reason);
}

void add(zip_t* archive, const WordPackage::Entry& entry, time_t now)
{
    zip_source_t* data = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
    if (!data)
        fail(zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, entry.path.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        fail(zip_strerror(archive));
    }
    const zip_int32_t method = entry.compressed ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, zip_uint64_t(index), method, entry.compressed ? 0 : deflateLevel) < 0
        || zip_file_set_mtime(archive, zip_uint64_t(index), now, 0) < 0)
        fail(zip_strerror(archive));
}

QByteArray contents(zip_source_t* source)
{
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_source_stat(source, &status) < 0 || !(status.valid & ZIP_STAT_SIZE) || status.size == 0)
        return {};
    if (zip_source_open(source) < 0)
        fail(zip_error_strerror(zip_source_error(source)));
    QByteArray bytes(qsizetype(status.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), status.size);
    zip_source_close(source);
    if (read < 0)
        fail(zip_error_strerror(zip_source_error(source)));
    bytes.truncate(qsizetype(read));
    return bytes;
}

} // namespace

QByteArray WordPackage::zipped(const std::vector<Entry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    const Source source(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!source)
        fail(error);
    // The archive frees the source it was opened on; the bytes are read from it after the close.
    zip_source_keep(source.get());
    Archive archive(zip_open_from_source(source.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(source.get());
        fail(error);
    }
    zip_error_fini(&error);
    const time_t now = std::time(nullptr);
    for (const Entry& entry : entries)
        add(archive.get(), entry, now);
    if (zip_close(archive.get()) < 0)
        fail(zip_strerror(archive.get()));
    archive.release();
    const QByteArray bytes = contents(source.get());
    if (bytes.isEmpty())
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("WordPackage", "The document could not be written."));
    return bytes;
}

} // namespace bw
