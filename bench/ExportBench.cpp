/*
 * Times two export paths on inputs it generates in temporary folders: fetching one large JPEG for
 * export, and writing a bundle of media to a zip archive. The inputs are made before the timed
 * loops, from fixed random seeds, so their pixels and bytes repeat from run to run. The zip
 * benchmark also reports memory, which it reads from the Linux process files around each export.
 */
#include "export/ExportFiles.h"
#include "export/ExportImages.h"
#include "export/ExportStores.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 24-megapixel photo-like JPEG: smooth colour with grain, as a camera writes it.
QString writePhoto(const QTemporaryDir& folder)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), gradient);
    // Painting has to end before the loop below writes to the same pixels through scan lines.
    painter.end();
    QRandomGenerator grain(24);
    for (int y = 0; y < photo.height(); ++y) {
        // The mask changes only the low four bits of red, green and blue, so a channel moves by at
        // most 15 and the top byte stays as it was.
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] ^= grain.generate() & 0x0F0F0F;
    }
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    photo.save(path, "JPEG", 90);
    return path;
}

// A JPEG goes out as its own bytes, measured from its header: no decode.
void BM_ExportPicturePassedThrough(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QUrl photo = QUrl::fromLocalFile(writePhoto(folder));
    bw::StylingStores styling;
    bw::LibavVideoStill videos;
    bw::ExportStores stores{styling.pictures, styling.media, styling.math, videos};
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto picture = bw::ExportImages::picture(stores, photo);
        // A picture that could not be made counts as 0 bytes, so a "file MB" of 0 means the export
        // gave nothing.
        bytes = picture ? picture->data.size() : 0;
        benchmark::DoNotOptimize(picture);
    }
    state.counters["file MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_ExportPicturePassedThrough)->Unit(benchmark::kMillisecond);

// The field must include its colon, as the rest of the line is parsed as the number: "VmRSS:
// 5120 kB" is cut to "5120 kB", then split at the space to give 5120. An unreadable file or an
// absent field gives 0.
qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The kernel starts counting the peak resident size again from the present one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A TextBundle holding 200 MB of media that do not compress, in files of 50 MB.
void writeBundle(const QString& bundle)
{
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    QRandomGenerator noise(200);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int index = 0; index < 4; ++index) {
        QFile media(bundle + QStringLiteral("/assets/clip-%1.mp4").arg(index));
        media.open(QIODevice::WriteOnly);
        for (int megabyte = 0; megabyte < 50; ++megabyte) {
            // The count is in 32-bit words: 1,048,576 bytes make 262,144 of them. Refilling before
            // each write keeps the archive from finding repeated chunks.
            noise.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            media.write(chunk);
        }
    }
}

// Media are streamed from disk into the archive: the memory it takes must not grow with them.
void BM_ZipExportOfLargeMedia(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("Notes.textbundle"));
    writeBundle(bundle);
    const QString archive = folder.filePath(QStringLiteral("Notes.zip"));
    const QString text = QStringLiteral("# Notes\n\n![clip](assets/clip-0.mp4)\n").repeated(200);
    qint64 peakAboveBaseline = 0;
    for (auto _ : state) {
        // The resident size is read before the peak is reset, so the difference after the export
        // is what the export added.
        const qint64 baseline = statusKilobytes("VmRSS:");
        resetPeakMemory();
        benchmark::DoNotOptimize(bw::ExportFiles::writeZip(text, bundle, QStringLiteral("Notes"), archive));
        // The worst iteration is kept, not the last.
        peakAboveBaseline = std::max(peakAboveBaseline, statusKilobytes("VmHWM:") - baseline);
    }
    state.SetBytesProcessed(state.iterations() * qint64(200) * 1024 * 1024);
    state.counters["peak MB above baseline"] = double(peakAboveBaseline) / 1024;
}
BENCHMARK(BM_ZipExportOfLargeMedia)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
