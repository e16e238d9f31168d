#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>


namespace bw {

class UserDefaults;

// Tells the writer about new releases from a small release feed. It never downloads or runs
// anything: a newer version is announced with its release page, to be installed with the
// package manager. No feed configured means no checks at all. Main thread only.
class Updater : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String errorDomain{"com.osterlaine.brellonwick.updater"};
    static constexpr int refusedWhileOffline = 1;
    static constexpr QLatin1String offlineText{
        "Brellonwick is offline. Update checks wait until the network is back."};

    // The feed's address when it should differ from the build's (String).
    static constexpr QLatin1String feedKey{"updateFeed"};
    // Whether to check once a day on its own (Bool, absent: true).
    static constexpr QLatin1String automaticChecksKey{"updateAutomaticChecks"};
    // When the last automatic check started (Date), and the last version announced unasked.
    static constexpr QLatin1String lastCheckKey{"updateLastCheck"};
    static constexpr QLatin1String announcedVersionKey{"updateAnnouncedVersion"};

    static constexpr qsizetype responseLimit = 64 * 1024;

    struct Error {
        QString domain;
        int code = 0;
        QString text;
    };

    struct Result {
        enum class Kind { upToDate, newer, failed };
        Kind kind = Kind::failed;
        QString version;
        QUrl releasePage;
        QString failure;
    };

    struct Settings {
        // The build's feed address; empty: none.
        QString builtInFeed;
        QString currentVersion;
        UserDefaults* defaults = nullptr;
        std::function<bool()> isOffline;
        std::function<QDateTime()> now;
        // Shows an outcome to the writer.
        std::function<void(const Result&)> present;
        std::chrono::milliseconds timeout{15000};
        // When the automatic checks first look whether a day has passed, and how often after
        // that; zero: never on their own.
        std::chrono::milliseconds firstLook{60000};
        std::chrono::milliseconds lookInterval{3600000};
    };

    static Settings installedSettings();
    // Made on first use with the installed settings.
    static Updater& shared();

    explicit Updater(Settings settings, QObject* parent = nullptr);

    static bool checksAutomatically(const UserDefaults& defaults);
    bool checksAutomatically() const;
    void setChecksAutomatically(bool on);

    // Whether a feed address is configured at all; without one nothing is ever checked.
    bool isConfigured() const;
    // False while a check runs and when no feed is configured.
    bool canCheck() const { return isConfigured() && !m_reply; }

    // Refuses every check while the computer is offline through the helper.
    std::optional<Error> mayCheck() const;

    // The writer's own check: every outcome is shown.
    void checkForUpdates();
    // At most once a day, while automatic checks are on; shown only when a newer version was
    // found that was not announced before.
    void checkInBackground();

    // One check; `done` gets the outcome (a refusal, a bad feed and a failed transfer as failures).
    void check(std::function<void(const Result&)> done);

signals:
    void canCheckChanged(bool canCheck);

private:
    std::optional<QUrl> feed(QString& failure) const;
    void collect();
    void finish();
    Result outcome();

    Settings m_settings;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_oversized = false;
    std::function<void(const Result&)> m_done;
    QTimer m_looks;
};

} // namespace bw
