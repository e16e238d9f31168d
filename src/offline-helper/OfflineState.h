#pragma once

#include "offline-helper/OfflineError.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace bw {

// The record a timed cut leaves in the helper's state folder, so that the next run of the helper can
// finish or undo a cut that a crash, a quit or a power loss interrupted; and the folder's files.
struct OfflineState {
    std::chrono::system_clock::time_point deadline;

    static constexpr const char* defaultDirectory = "/var/lib/brellonwick";
    static constexpr const char* fileName = "offline-state.json";

    // {"deadline":<seconds since 1 January 2001 00:00:00 UTC, with fractions>}, compact.
    QByteArray encoded() const;
    // Any other shape (bad JSON, a missing or non-number deadline) is no record.
    static std::optional<OfflineState> decode(QByteArrayView json);

    // Creates the folder with its parents, mode 0755; an existing folder keeps its mode.
    static std::optional<OfflineError> makeDirectory(const QString& directory);
    static std::optional<OfflineState> read(const QString& directory);
    std::optional<OfflineError> write(const QString& directory) const;
    // Deletes the record; a missing file is no failure.
    static void clear(const QString& directory);

    // The folder's files are replaced whole (a temporary file renamed over the old one).
    static std::optional<OfflineError> writeFile(
        const QString& directory, const QString& name, const QByteArray& content);
    static std::optional<QByteArray> readFile(const QString& directory, const QString& name);
    static void removeFile(const QString& directory, const QString& name);
};

} // namespace bw
