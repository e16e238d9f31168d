#pragma once

#include <QString>

namespace bw {

// Writes a crash report when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP): a header line of JSON naming the application and "bug_type" "309", then a
// JSON body with the signal and the crashed thread's frames as image name and offset. The
// handler uses only async-signal-safe calls and memory prepared beforehand; after writing it
// lets the signal take its default course, so the process still dies of it.
namespace CrashReporter {

// Prepares and installs. Call once at start-up, before other threads run.
bool install(const QString& directory);

// Creates the folder and prepares the report header, the alternate signal stack and the
// unwinder; false when the folder cannot be made or its path is too long.
bool prepare(const QString& directory);
// Installs the handlers on the prepared state. Async-signal-safe, so a child forked from a
// threaded process may call it.
void installHandlers();

} // namespace CrashReporter

} // namespace bw
