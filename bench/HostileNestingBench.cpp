// Every export writer and the bubble words over documents nested thousands deep, at 1, 2 and 4
// times the nesting the writers must hold, and over long lines, wide tables and many notes: the
// time of each must grow linearly with the text (the fitted BigO is N, its RMS small).

#include "corpus/HostileDocuments.h"
#include "editor/popups/PlainWords.h"
#include "export/DocumentExport.h"
#include "export/ExportPreparation.h"
#include "export/ExportStores.h"
#include "export/RichText.h"
#include "export/word/WordExport.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

struct Stores {
    bw::StylingStores styling;
    bw::LibavVideoStill videos;
    bw::ExportStores stores{styling.pictures, styling.media, styling.math, videos};
};

using Writer = std::function<qsizetype(const QString& text, bw::ExportStores& stores)>;

const std::pair<const char*, Writer> writers[] = {
    {"Preparation",
        [](const QString& text, bw::ExportStores&) {
            return bw::ExportPreparation::prepare(text, bw::ExportTarget::html).markdown.size();
        }},
    {"Html",
        [](const QString& text, bw::ExportStores& stores) {
            return bw::DocumentExport::html(text, {}, bw::ExportTarget::html, nullptr, stores).size();
        }},
    {"PasteableHtml",
        [](const QString& text, bw::ExportStores& stores) {
            return bw::DocumentExport::pasteableHTML(text, {}, stores).size();
        }},
    {"Word",
        [](const QString& text, bw::ExportStores& stores) {
            return bw::WordExport::docx(stores, text, {}, nullptr).size();
        }},
    {"PlainText", [](const QString& text, bw::ExportStores&) { return bw::DocumentExport::plainText(text).size(); }},
    {"RichText",
        [](const QString& text, bw::ExportStores& stores) {
            const std::optional<QByteArray> rtf
                = bw::RichText::rtf(bw::DocumentExport::pasteableHTML(text, {}, stores));
            return rtf ? rtf->size() : 0;
        }},
    {"BubbleWords", [](const QString& text, bw::ExportStores&) { return bw::PlainWords::of(text).size(); }},
};

struct HostileDocument {
    const char* name;
    bw::HostileDocuments::Document (*make)(int times);
    std::vector<int> times{1, 2, 4};
};

const HostileDocument documents[] = {
    {"Quotes18000", [](int times) { return bw::HostileDocuments::nestedQuotes(18'000 * times); }},
    {"ListLevels8000", [](int times) { return bw::HostileDocuments::nestedLists(8'000 * times); }},
    {"ListLevels50000", [](int times) { return bw::HostileDocuments::nestedLists(50'000 * times); }},
    {"Emphasis20000", [](int times) { return bw::HostileDocuments::nestedEmphasis(20'000 * times); }},
    // Not nested, but as hostile in their size: a tenth of the sizes the writers must hold.
    {"Line500KB", [](int times) { return bw::HostileDocuments::longLine(500'000 * times); }},
    {"Table100Rows", [](int times) { return bw::HostileDocuments::table(100 * times, 100); }},
    // The notes come as one long list: up to the 10,000 the writers must hold.
    {"Footnotes1000", [](int times) { return bw::HostileDocuments::footnotes(1'000 * times); }, {1, 2, 4, 10}},
};

void run(benchmark::State& state, const Writer& writer, bw::HostileDocuments::Document (*make)(int))
{
    const bw::HostileDocuments::Document document = make(int(state.range(0)));
    Stores stores;
    qsizetype written = 0;
    for (auto _ : state) {
        written = writer(document.text, stores.stores);
        benchmark::DoNotOptimize(written);
    }
    state.SetComplexityN(document.text.size());
    state.SetBytesProcessed(state.iterations() * document.text.size());
    state.counters["output KB"] = double(written) / 1024;
}

const bool registered = [] {
    for (const auto& [writerName, writer] : writers)
        for (const HostileDocument& document : documents) {
            benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(
                (std::string("BM_HostileNesting/") + writerName + '/' + document.name).c_str(),
                [writer = writer, make = document.make](benchmark::State& state) { run(state, writer, make); });
            for (const int times : document.times)
                benchmark->Arg(times);
            benchmark->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
