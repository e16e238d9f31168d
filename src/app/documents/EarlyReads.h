#pragma once

#include "app/documents/DocumentReading.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace bw {

// The documents named at launch, read and parsed on threads of their own while the application
// sets up its fonts, settings and windows, so that a long document's parse no longer comes after
// all of that. Each reading is taken once, by the canonical path it was started for; a file
// changed on disk since it was read is not taken.
class EarlyReads {
public:
    // Made before the application, on the thread that makes it: that thread stays Qt's main one
    // whichever reading uses Qt first.
    EarlyReads(const QStringList& paths, qint64 sizeCap);
    // Waits for readings nobody took.
    ~EarlyReads() = default;

    EarlyReads(const EarlyReads&) = delete;
    EarlyReads& operator=(const EarlyReads&) = delete;

    // The document read for the canonical path, waiting for its reading to end; nothing when no
    // reading was started for it, it was taken already or the file changed since. Throws the
    // FileError the reading threw.
    std::optional<DocumentReading::Opened> take(const QString& canonicalPath);
    // Waits until every reading has ended.
    void finish();
    // Work for the window's thread while it waits for a reading, done a step at a time and only
    // while it waits; what is left when the readings are dropped is not done.
    void doMeanwhile(std::vector<std::function<void()>> steps) { m_meanwhile = std::move(steps); }

private:
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };
    using Outcome = std::variant<DocumentReading::Opened, FileError>;
    struct Reading {
        Stamp stamp;
        std::future<Outcome> outcome;
    };

    static Stamp stampOf(const QString& path);

    std::map<QString, Reading> m_readings;
    std::vector<std::function<void()>> m_meanwhile;
};

} // namespace bw
