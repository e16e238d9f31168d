// Crash reports are read from a folder any program of the user can write into.
#include "FuzzSupport.h"

#include "analytics/CrashReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    bw::CrashReport::fromReportText(
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
