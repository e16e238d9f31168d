#include "document/markdown/MarkdownDocument.h"
#include "rendering/ImageStore.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A folder with one picture, and a document of 500 paragraphs that each hold text, a picture on a
// line of its own and an inline picture.
struct PictureDocument {
    QTemporaryDir folder;
    QString text;

    PictureDocument()
    {
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        picture.save(folder.filePath(QStringLiteral("p.png")));
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral("Paragraph %1 with words before the picture\n![Picture|300](p.png)\n"
                                   "and ![inline](p.png) inside the text.\n\n")
                        .arg(i);
    }
    QUrl documentURL() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md"))); }
};

// A cached file picture: one query of the file's date and a lookup.
void BM_ImageStoreCachedFile(benchmark::State& state)
{
    const PictureDocument document;
    const QUrl url = QUrl::fromLocalFile(document.folder.filePath(QStringLiteral("p.png")));
    bw::ImageStore store;
    store.image(url);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.image(url));
}
BENCHMARK(BM_ImageStoreCachedFile)->Unit(benchmark::kMicrosecond);

// A full style of a document of 1000 pictures, all decoded already.
void BM_StylePictureDocument(benchmark::State& state)
{
    const PictureDocument pictures;
    const bw::MarkdownDocument document(pictures.text);
    bw::StylingStores stores;
    bw::MarkdownStyler styler(bw::MarkdownTheme::make(bw::TypeSettings{}, bw::ColorTheme::light()), stores.context());
    styler.documentURL = pictures.documentURL();
    for (auto _ : state) {
        state.PauseTiming();
        bw::AttributedText storage(pictures.text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, 0));
    }
}
BENCHMARK(BM_StylePictureDocument)->Unit(benchmark::kMillisecond);

} // namespace
