#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

struct LaunchArguments;

// What a later launch hands to the running instance: one JSON object on one line.
struct HandOver {
    // Longer lines are refused unread: a launch names at most a few thousand files.
    static constexpr qsizetype maximumLineBytes = 1024 * 1024;

    // The sender's working folder, against which relative files are resolved.
    QString workingDirectory;
    QStringList files;
    bool newDocument = false;
    // The launcher's start-up feedback tokens: DESKTOP_STARTUP_ID (X11) and
    // XDG_ACTIVATION_TOKEN (Wayland); empty when the launch carried none.
    QString startupId;
    QString activationToken;

    // The launch's own hand-over: its files made absolute against `workingDirectory`.
    static HandOver fromLaunch(const LaunchArguments& arguments, const QString& workingDirectory,
        const QProcessEnvironment& environment);

    // The line to send, ending in a line feed.
    QByteArray toLine() const;

    struct Parsed;
    // Strict: an object with exactly the known members of their types; files not empty; a
    // relative file only with an absolute working folder.
    static Parsed parse(const QByteArray& line);

    // The files as absolute, cleaned paths.
    QStringList absoluteFiles() const;

    bool operator==(const HandOver&) const = default;
};

struct HandOver::Parsed {
    std::optional<HandOver> handOver;
    QString error;
};

} // namespace bw
