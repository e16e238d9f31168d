/*
 * Times repeated MediaViews updates whose placements and frames stay the same from call to call.
 * Each benchmark writes its files to a temporary folder, builds the placements and makes one
 * untimed update, so the loop starts from views that have already seen them. The first then
 * repeats the plain call, and the second moves a substitute clock forward before each one.
 */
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
    // Ignores the URL and returns a bare widget, so no player is started and the few bytes in the
    // video files are never decoded here.
    makers.player = [](const QUrl&, bool, QWidget* host) { return bw::LiveView{new QWidget(host), {}, false}; };
    bw::ImageStore pictures;
    bw::MediaStore media;
    bw::MediaViews views(pictures, media, makers);
    QWidget host;
    // Depends only on the placement, so each pass gets equal frames. Item 1 at location 10 starts
    // at y 200 and ends at 380, 20 above item 2.
    const auto frame = [](const bw::ImagePlacement& placement) {
        return std::optional(QRectF(QPointF(0, placement.range.location * 20), placement.size));
    };
    views.update(placements, &host, frame);
    for (auto _ : state)
        views.update(placements, &host, frame);
    state.counters["views"] = double(views.keys().size());
}
BENCHMARK(BM_MediaViewsUpdateUnmoved)->Unit(benchmark::kMicrosecond);

// The once-a-second look at whether pictures turned animated, in a long text as the 4 MB corpus
// holds: 420 placements of 30 picture files and 350 drawn tables, none animated.
void BM_MediaViewsAnimationRecheck(benchmark::State& state)
{
    QTemporaryDir folder;
    QImage still(40, 30, QImage::Format_ARGB32);
    still.fill(Qt::darkCyan);
    std::vector<bw::ImagePlacement> placements;
    bw::ImageStore pictures;
    pictures.setSchemeResolver(QStringLiteral("bench-table"), [](const QUrl&) { return std::nullopt; });
    for (int i = 0; i < 770; ++i) {
        const QString path = folder.filePath(QStringLiteral("picture-%1.png").arg(i % 30));
        // Saves each of the 30 files once, even where this placement is a table: item 6 is one,
        // but item 36 shows picture-6.png.
        if (i < 30)
            still.save(path);
        // Six of every 11 items are files, and 770 is 70 times 11, which gives 420 files and 350
        // tables.
        const QUrl url = i % 11 < 6 ? QUrl::fromLocalFile(path) : QUrl(QStringLiteral("bench-table:/%1").arg(i));
        placements.push_back({{i * 10, 1}, url, QSizeF(320, 180)});
    }
    bw::MediaStore media;
    bw::MediaViews views(pictures, media);
    std::chrono::steady_clock::time_point now;
    // Reads now by reference, so adding to it in the loop moves the time the views see without any
    // waiting.
    views.setClock([&now] { return now; });
    QWidget host;
    const auto frame = [](const bw::ImagePlacement& placement) {
        return std::optional(QRectF(QPointF(0, placement.range.location * 20), placement.size));
    };
    views.update(placements, &host, frame);
    for (auto _ : state) {
        // The extra millisecond puts each update past the recheck interval; with a still clock the
        // passes would all fall at the same instant.
        now += std::chrono::milliseconds(bw::MediaViews::animationRecheckMs + 1);
        views.update(placements, &host, frame);
    }
}
BENCHMARK(BM_MediaViewsAnimationRecheck)->Unit(benchmark::kMicrosecond);

} // namespace
