#include "analytics/ProcessFacts.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace bw {
namespace {

qint64 residentBytesNow()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The kernel's own high-water mark as it stands in /proc, given in kB there.
qint64 highWaterBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

TEST(ProcessFacts, TheRunningProcessReportsPlausibleFacts)
{
    const ProcessFacts& facts = ProcessFacts::live();

    // This test program started moments ago; a misread field of the process record would give
    // the time since boot or a count of ticks.
    const auto age = facts.secondsSinceStart();
    ASSERT_TRUE(age.has_value());
    EXPECT_GE(*age, 0);
    EXPECT_LT(*age, 600);

    // The lifetime peak is at least what is resident and the kernel's mark, in bytes not KiB.
    const qint64 resident = residentBytesNow();
    const qint64 highWater = highWaterBytes();
    const auto peak = facts.peakMemoryBytes();
    ASSERT_TRUE(peak.has_value());
    ASSERT_GT(resident, 0);
    ASSERT_GT(highWater, 0);
    EXPECT_GE(*peak, resident);
    EXPECT_GE(*peak, highWater);
    EXPECT_LT(*peak, std::max(resident, highWater) * 2);
}

} // namespace
} // namespace bw
