#pragma once

#include "sessions/ToolOutput.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QObject;

namespace bw {

// Runs a system tool without blocking the GUI thread: by absolute path, with its arguments as they
// are (no shell), standard input from /dev/null, each output capped, killed at the time-out.
namespace ToolProcess {

inline constexpr qsizetype outputLimit = 64 * 1024;

// `done` runs once on `context`'s thread when the tool has ended, failed to start or timed out;
// never when `context` is destroyed first (the tool is then killed).
void run(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout, QObject* context,
    std::function<void(const ToolOutput&)> done);

} // namespace ToolProcess
} // namespace bw
