#pragma once

#include <QString>

#include <optional>

namespace bw {

// What the kernel tells about this process and the machine it runs on. Recording asks through
// this interface so tests can say what the kernel would.
class ProcessFacts {
public:
    virtual ~ProcessFacts() = default;

    // Seconds since the kernel started this process; nothing when it cannot be read.
    virtual std::optional<double> secondsSinceStart() const = 0;
    // The process's lifetime peak of resident memory in bytes; nothing when it cannot be read.
    virtual std::optional<qint64> peakMemoryBytes() const = 0;
    // The operating system's release as "major.minor" (or just "major"); nothing when unknown.
    virtual std::optional<QString> systemVersion() const = 0;
    // The machine's model name; nothing when the firmware does not say.
    virtual std::optional<QString> modelName() const = 0;

    // The facts of the running process, read from /proc, getrusage, os-release and DMI.
    static const ProcessFacts& live();
};

} // namespace bw
