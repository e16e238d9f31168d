#pragma once

#include <QByteArray>
#include <QString>

namespace bw {

// What a tool run by the application did: its exit status and both outputs, or why it did not run
// to its end.
struct ToolOutput {
    QString failure; // empty when the tool ran and exited on its own
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool ran() const { return failure.isEmpty(); }
    bool succeeded() const { return ran() && exitCode == 0; }
};

} // namespace bw
