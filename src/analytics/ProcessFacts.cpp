#include "analytics/ProcessFacts.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace bw {

namespace {

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(4096);
}

// The process's start time in clock ticks after boot: field 22 of /proc/self/stat. The command
// name in field 2 may itself hold spaces and parentheses, so fields are counted after its last ')'.
std::optional<qint64> startTicksAfterBoot()
{
    const auto stat = readSmallFile(QStringLiteral("/proc/self/stat"));
    if (!stat)
        return std::nullopt;
    const qsizetype close = stat->lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat->mid(close + 1).simplified().split(' ');
    constexpr int startTimeAfterName = 22 - 3;
    if (fields.size() <= startTimeAfterName)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[startTimeAfterName].toLongLong(&ok);
    return ok ? std::optional<qint64>(ticks) : std::nullopt;
}

std::optional<qint64> residentBytes()
{
    const auto statm = readSmallFile(QStringLiteral("/proc/self/statm"));
    if (!statm)
        return std::nullopt;
    bool ok = false;
    const qint64 pages = statm->split(' ').value(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return std::nullopt;
    return pages * pageSize;
}

class LiveProcessFacts final : public ProcessFacts {
public:
    std::optional<double> secondsSinceStart() const override
    {
        const auto ticks = startTicksAfterBoot();
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        timespec boot{};
        // The start time counts from boot including suspended time, as the boot clock does.
        if (!ticks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
            return std::nullopt;
        const double now = double(boot.tv_sec) + double(boot.tv_nsec) / 1e9;
        return now - double(*ticks) / double(ticksPerSecond);
    }

    std::optional<qint64> peakMemoryBytes() const override
    {
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) != 0)
            return std::nullopt;
        const qint64 highWater = qint64(usage.ru_maxrss) * 1024; // the kernel reports KiB
        // The kernel folds recent growth into its high-water mark lazily, so it can trail what
        // is resident right now.
        return std::max(highWater, residentBytes().value_or(0));
    }

    std::optional<QString> systemVersion() const override
    {
        const QString version = QSysInfo::productVersion();
        if (version.isEmpty() || version == QLatin1String("unknown"))
            return std::nullopt;
        return version.section(QLatin1Char('.'), 0, 1);
    }

    std::optional<QString> modelName() const override
    {
        const auto bytes = readSmallFile(QStringLiteral("/sys/class/dmi/id/product_name"));
        if (!bytes)
            return std::nullopt;
        const qsizetype zero = bytes->indexOf('\0');
        const QString name = QString::fromUtf8(zero < 0 ? *bytes : bytes->left(zero)).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
};

} // namespace

const ProcessFacts& ProcessFacts::live()
{
    static const LiveProcessFacts facts;
    return facts;
}

} // namespace bw
