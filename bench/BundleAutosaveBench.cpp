/*
 * Times the save of a text bundle whose text has changed while its many assets have not. The
 * bundle is written and read back once before timing; each iteration then lengthens the text,
 * wraps it in a new document and saves to the same path.
 */
#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A bundle with 1,000 pictures of 100 KB each beside its text.
QString writeBundle(const QTemporaryDir& folder)
{
    const QString bundle = folder.filePath(QStringLiteral("Album.textbundle"));
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    QFile text(bundle + QStringLiteral("/text.markdown"));
    if (text.open(QIODevice::WriteOnly))
        text.write(QByteArray("# Album\n\n").repeated(200));
    // One buffer serves for each picture, so about 100 MB goes to disk.
    const QByteArray picture(100 * 1024, 'p');
    for (int i = 0; i < 1000; ++i) {
        QFile asset(bundle + QStringLiteral("/assets/picture-%1.png").arg(i));
        if (asset.open(QIODevice::WriteOnly))
            asset.write(picture);
    }
    return bundle;
}

// The autosave after one typed character: the text changes, every asset stays as it was.
void BM_BundleAutosaveAfterOneCharacter(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString bundle = writeBundle(folder);
    bw::MarkdownFile file = bw::MarkdownFile::read(bundle);
    QString text = file.document.text();
    for (auto _ : state) {
        // The text grows by a character each time, so no save finds the text of the one before.
        text.append(QLatin1Char('x'));
        file.document = bw::MarkdownDocument(text, false);
        file.save(bundle, bw::MarkdownFileType::textBundle());
    }
    // The count includes the entries "." and "..", so 1,002 entries report as 1,000 assets.
    state.counters["assets"] = double(QDir(bundle + QStringLiteral("/assets")).count() - 2);
}
BENCHMARK(BM_BundleAutosaveAfterOneCharacter)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
