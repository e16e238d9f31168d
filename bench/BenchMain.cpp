/*
 * Runs the benchmarks chosen on the command line inside a Qt application, on the offscreen
 * platform unless the environment names another.
 */
#include "platform/BundledFonts.h"
#include "platform/MemoryReuse.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // As the application runs, so that its figures are the application's.
    bw::MemoryReuse::keepFreedBlocks();
    // Set before the application is constructed, since Qt picks its platform then.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    bw::BundledFonts::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
