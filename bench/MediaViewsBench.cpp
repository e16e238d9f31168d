#include "editor/media/MediaViews.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// An update after a keystroke that moved nothing: 200 placements, of which 50 videos with their
// views in place and 150 still pictures, each in its own file.
void BM_MediaViewsUpdateUnmoved(benchmark::State& state)
{
    QTemporaryDir folder;
    QImage still(40, 30, QImage::Format_ARGB32);
    still.fill(Qt::darkCyan);
    std::vector<bw::ImagePlacement> placements;
    for (int i = 0; i < 200; ++i) {
        const bool live = i % 4 == 0;
        const QString path = folder.filePath(QStringLiteral("item%1.%2").arg(i).arg(live ? "mp4" : "png"));
        if (live) {
            QFile video(path);
            video.open(QIODevice::WriteOnly);
            video.write("video");
        } else {
            still.save(path);
        }
        placements.push_back({{i * 10, 1}, QUrl::fromLocalFile(path), QSizeF(320, 180)});
    }
    bw::LiveViewMakers makers;
    makers.player = [](const QUrl&, bool, QWidget* host) { return bw::LiveView{new QWidget(host), {}, false}; };
    bw::ImageStore pictures;
    bw::MediaStore media;
    bw::MediaViews views(pictures, media, makers);
    QWidget host;
    const auto frame = [](const bw::ImagePlacement& placement) {
        return std::optional(QRectF(QPointF(0, placement.range.location * 20), placement.size));
    };
    views.update(placements, &host, frame);
    for (auto _ : state)
        views.update(placements, &host, frame);
    state.counters["views"] = double(views.keys().size());
}
BENCHMARK(BM_MediaViewsUpdateUnmoved)->Unit(benchmark::kMicrosecond);

} // namespace
