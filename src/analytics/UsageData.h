#pragma once

#include "analytics/HangWatchdog.h"
#include "analytics/UsageDay.h"
#include "analytics/UsageFeature.h"
#include "analytics/UsageSettings.h"
#include "analytics/UsageSignal.h"

#include <QDateTime>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

class ProcessFacts;
class UserDefaults;

// The usage recorder: anonymous, opt-out tallies kept per calendar day until each finished day
// has been sent. Every other subsystem reaches it through count() on the shared instance. It
// never blocks and never fails visibly: a failure costs at most the measurement concerned.
// Main thread only.
class UsageData : public QObject {
    Q_OBJECT

public:
    // What the recorder reads of the world; tests replace any of it.
    struct Environment {
        UserDefaults* defaults = nullptr;
        std::function<QDateTime()> now;
        // Days are counted in this zone, always in the Gregorian calendar.
        QTimeZone timeZone;
        const ProcessFacts* facts = nullptr;
        std::function<bool()> isApplicationActive;
        QString crashReportsDirectory;
        HangWatchdog::Timing watchdogTiming;
        UsageSettings::Sources settingsSources;
        // The service's address when the "usageEndpoint" setting holds none; empty sends nothing.
        QString builtInEndpoint;
        std::chrono::milliseconds transferTimeout{15000};
    };

    // The service's identifier of this application when none is set.
    static constexpr QLatin1String defaultAppID{"6B2E9A41-07DC-4E58-A3F9-1D8C52B07E6A"};
    // Where signals go on the service, whatever its host.
    static constexpr QLatin1String endpointPath{"/v2/namespace/com.osterlaine/"};

    // The standard defaults, the system clock and zone, this process and the application's state.
    static Environment systemEnvironment();

    explicit UsageData(Environment environment, QObject* parent = nullptr);
    ~UsageData() override;

    static UsageData& shared();

    // The "shareUsageData" switch: its value when it is a Boolean, else on.
    bool isEnabled() const;
    static bool isEnabled(const UserDefaults& defaults);
    bool isRecording() const { return m_isRecording; }
    // This run's identity, a fresh upper-case UUID.
    const QString& launchID() const { return m_launchID; }

    void start();
    // Stops recording and removes what was recorded; the installation identity and the moment
    // up to which crash reports were read stay.
    void forgetEverything();

    void count(UsageFeature feature);
    // One text change and its restyle, measured from the change to the end of the restyle.
    void noteStyling(double seconds, qint64 documentLength);
    // An edit in the editor identified by `in` (only a weak reference is kept); `words` counts
    // that document's words and may be called later, as long as `in` lives. `wordsBefore`, when
    // known, is the count before the edit, which a session starts from.
    void noteEdit(QObject* in, std::function<qint64()> words, std::optional<qint64> wordsBefore = std::nullopt);
    void closeSession();
    void save();

    // The minute's housekeeping: close a stale session, note the memory peak, save, and send
    // the finished days and queued crashes unless a transfer is in flight.
    void minuteTick();
    bool isSending() const { return m_transfer.has_value(); }

    // The subsystems that tell the settings snapshot what it cannot read itself.
    void setSettingsSources(UsageSettings::Sources sources);

    // The address signals are posted to: the "usageEndpoint" setting, else the one built in,
    // with the service's path. Nothing when neither is set, or when the address is not HTTPS
    // (plain HTTP only to this machine).
    std::optional<QUrl> endpoint() const;
    // The installation's anonymous user: the SHA-256 of its random identity, in hexadecimal.
    QString clientUser();
    QMap<QString, QString> commonPayload() const;
    UsageSignal dailySignal(const QString& day, const UsageDay& tally);
    // Local noon of the day a key names, in the recorder's zone.
    std::optional<QDateTime> noon(const QString& day) const;

    // "yyyy-MM-dd" of the Gregorian date of `date` in the recorder's zone.
    QString dayKey(const QDateTime& date) const;

    const QMap<QString, UsageDay>& days() const { return m_days; }
    // The running watchdog; present exactly while recording.
    HangWatchdog* watchdog() const { return m_watchdog.get(); }

private:
    struct SessionDocument {
        QPointer<QObject> source;
        std::function<qint64()> words;
        qint64 start = 0;
        qint64 latest = 0;
        QDateTime counted;
    };
    struct Session {
        QDateTime start;
        QDateTime last;
        std::vector<SessionDocument> documents;
    };

    QDateTime now() const { return m_environment.now(); }
    UsageDay& today();
    void load();
    void closeStaleSession();
    void noteLaunchTime();
    void notePeakMemory();
    void noteHang(double seconds);
    void sendFinishedDays();
    static void followIfEncrypted(QNetworkReply* reply, const QUrl& target);
    void finishTransfer(QNetworkReply* reply);
    void cancelTransfer();
    QString appID() const;
    bool isTestMode() const;

    // What one request carries, so that exactly that is removed when it arrives.
    struct Transfer {
        QNetworkReply* reply = nullptr;
        QMap<QString, UsageDay> days;
        QList<QMap<QString, QString>> crashes;
    };
    void removeSent(const Transfer& transfer);

    Environment m_environment;
    bool m_isRecording = false;
    const QString m_launchID;
    QMap<QString, UsageDay> m_days;
    struct Today {
        QString key;
        QDateTime start;
        QDateTime end;
    };
    std::optional<Today> m_today;
    std::optional<Session> m_session;
    std::unique_ptr<QTimer> m_tick;
    std::unique_ptr<HangWatchdog> m_watchdog;
    QNetworkAccessManager m_network;
    std::optional<Transfer> m_transfer;
};

} // namespace bw
