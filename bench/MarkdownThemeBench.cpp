#include "platform/UserDefaults.h"
#include "settings/TypeKeys.h"
#include "styling/theme/MarkdownTheme.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The editor asks for its theme on many view updates: unchanged settings must come from the
// cache, at the price of reading the settings, not of building fonts.
static void BM_MarkdownThemeCurrentUnchanged(benchmark::State& state)
{
    QTemporaryDir settings;
    bw::UserDefaults::setStorageDirectory(settings.path());
    bw::MarkdownTheme::current(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownTheme::current(false));
    bw::UserDefaults::setStorageDirectory(settings.path() + QStringLiteral("/gone"));
}
BENCHMARK(BM_MarkdownThemeCurrentUnchanged)->Unit(benchmark::kMicrosecond);

static void BM_MarkdownThemeMake(benchmark::State& state)
{
    const bw::TypeSettings& type = bw::TypeKeys::screen().defaults;
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownTheme::make(type, bw::ColorTheme::light()));
}
BENCHMARK(BM_MarkdownThemeMake)->Unit(benchmark::kMicrosecond);
