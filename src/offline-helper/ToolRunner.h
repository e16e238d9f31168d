#pragma once

#include "offline-helper/OfflineError.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace bw {

// What a system tool did: its exit status and what it printed (standard output and error together),
// or why it could not be run to the end.
struct ToolResult {
    std::optional<OfflineError> failure; // could not be started, or stopped at the time-out
    int status = -1;
    QString output;

    bool succeeded() const { return !failure && status == 0; }
};

// Runs the helper's system tools, as root, as safely as a tool can be run: by absolute path, with the
// arguments as they are (no shell), a fixed minimal environment, standard input from /dev/null, in a
// process group of its own that is killed whole when the time-out passes, and with its output capped.
class ToolRunner {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};
    static constexpr qsizetype outputLimit = 64 * 1024;

    explicit ToolRunner(std::chrono::milliseconds timeout = defaultTimeout)
        : m_timeout(timeout)
    {
    }

    ToolResult run(const QString& tool, const QStringList& arguments) const;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace bw
