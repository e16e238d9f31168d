#pragma once

#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "shell/Alerts.h"
#include "support/FakeTool.h"
#include "support/ScriptedHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace bw::test {

// Records every alert; an alert with buttons waits until the test answers it.
class RecordingAlerts final : public Alerts {
public:
    struct Shown {
        QString message;
        QString informative;
        QStringList buttons;
        WindowToken window;
        std::function<void(int)> completion;
        QString suppressionTitle; // empty: no box
        std::function<void(int, bool)> suppressibleCompletion;
    };

    std::vector<Shown> shown;

    void say(const QString& message, const QString& informative, WindowToken window) override
    {
        shown.push_back({message, informative, {}, window, {}, {}, {}});
    }
    void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
        std::function<void(int)> completion) override
    {
        shown.push_back({message, informative, buttons, window, std::move(completion), {}, {}});
    }

    void askWithSuppression(const QString& message, const QString& informative, const QStringList& buttons,
        const QString& suppressionTitle, WindowToken window, std::function<void(int, bool)> completion) override
    {
        shown.push_back({message, informative, buttons, window, {}, suppressionTitle, std::move(completion)});
    }

    bool waitFor(std::size_t count) const
    {
        return QTest::qWaitFor([&] { return shown.size() >= count; }, 10000);
    }
    // Answers the latest alert, with its box ticked or not when it has one.
    void press(int button, bool suppress = false)
    {
        Shown& last = shown.back();
        if (last.suppressibleCompletion)
            std::exchange(last.suppressibleCompletion, {})(button, suppress);
        else
            std::exchange(last.completion, {})(button);
    }
};

// Collects the offline log's messages while it lives, as "critical: text" or "info: text".
class CapturedLog {
public:
    CapturedLog() { m_previous = qInstallMessageHandler(&CapturedLog::handle); }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }

    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category) != QLatin1String("com.osterlaine.brellonwick.offline"))
            return;
        lines().append((type == QtCriticalMsg ? QStringLiteral("critical: ") : QStringLiteral("info: ")) + message);
    }

    QtMessageHandler m_previous;
};

// How long the controller, the dialogs and the registration wait for each kind of answer. Each
// wait outlasts any machine's delay, so only an answer that never comes ends one; a test whose
// helper falls silent shortens the wait it means to run out.
struct OfflineWaits {
    static constexpr std::chrono::milliseconds answered{std::chrono::minutes(1)};

    std::chrono::milliseconds command = answered;
    std::chrono::milliseconds followUp = answered;
    std::chrono::milliseconds poll = answered;
    std::chrono::milliseconds setUpReport = answered;
    std::chrono::milliseconds tool = answered;
};

// A controller over a scripted helper, fake systemctl and pkexec, and a settings file of its own,
// polling ten times a second.
struct OfflineRig {
    static inline const QString script = QStringLiteral("/opt/brellonwick/libexec/brellonwick-offline-setup");
    static inline const QString installed = QStringLiteral("/usr/bin/brellonwick");

    explicit OfflineRig(OfflineWaits waits = {})
        : waits(waits)
    {
        recordUsers({user});
    }

    OfflineWaits waits;
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    FakeTool systemctl{folder.path(), QStringLiteral("systemctl")};
    FakeTool pkexec{folder.path(), QStringLiteral("pkexec")};
    ScriptedHelper helper{socketPath()};
    HelperRegistration registration{{systemctl.path(), pkexec.path(), script, waits.tool, waits.tool}};
    std::vector<UsageFeature> counted;
    // The helper runs as the tests' own user and serves, besides it, those in the users file.
    uid_t user = ::geteuid() + 1;
    std::unique_ptr<OfflineController> controller = makeController(QCoreApplication::applicationFilePath(), {}, waits);
    RecordingAlerts alerts;
    QObject window;
    bool hasWindow = false;
    OfflineDialogs dialogs = makeDialogs();

    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }
    QString usersFile() const { return folder.filePath(QStringLiteral("users")); }

    // Writes the users file as the set-up script does: one uid a line, writable by its owner only.
    void recordUsers(const std::vector<uid_t>& users) const
    {
        QFile file(usersFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        for (const uid_t recorded : users)
            file.write(QByteArray::number(recorded) + '\n');
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Makes the rig's user one the helper was not set up for.
    void forgetTheUser() const { recordUsers({user + 1}); }
    // Has the set-up script's stand-in record the rig's user, as pkexec and the script do.
    void recordTheUserOnSetUp() { pkexec.alsoRun(QStringLiteral("echo %1 >> '%2'").arg(user).arg(usersFile())); }

    // Makes the controller and dialogs those of a copy the helper does not serve: it answers only
    // the installed one.
    void serveOnlyTheInstalledCopy()
    {
        controller = makeController(installed, {}, waits);
        dialogs = makeDialogs();
    }

    OfflineDialogs makeDialogs()
    {
        return OfflineDialogs({controller.get(), &alerts,
            [this] { return hasWindow ? WindowToken{&window} : WindowToken{}; }, waits.setUpReport});
    }

    std::unique_ptr<OfflineController> makeController(
        const QString& served, const QString& socket = {}, OfflineWaits timing = {})
    {
        OfflineController::Settings settings;
        settings.socketPath = socket.isEmpty() ? socketPath() : socket;
        settings.servedExecutable = served;
        settings.runningExecutable = QCoreApplication::applicationFilePath();
        settings.usersFile = usersFile();
        settings.helperUser = ::geteuid();
        settings.user = user;
        settings.commandTimeout = timing.command;
        settings.followUpTimeout = timing.followUp;
        settings.pollInterval = std::chrono::milliseconds(100);
        settings.pollTimeout = timing.poll;
        settings.defaults = &defaults;
        settings.registration = &registration;
        settings.countUsage = [this](UsageFeature feature) { counted.push_back(feature); };
        return std::make_unique<OfflineController>(settings);
    }

    // Whether a system tool is running. Each is started the moment it is asked for, so right after
    // an action this tells whether the action asked for one.
    bool toolRunning() const
    {
        const QList<QProcess*> tools = registration.findChildren<QProcess*>();
        return std::any_of(
            tools.begin(), tools.end(), [](const QProcess* tool) { return tool->state() != QProcess::NotRunning; });
    }

    // Waits until the helper has read every call the controller made so far: a report sent now
    // reaches it behind them on the one connection.
    bool helperHasReadEveryCall()
    {
        const qsizetype before = helper.calls.size();
        controller->report(std::nullopt, [](std::optional<OfflineController::Report>) {});
        return QTest::qWaitFor(
            [&] { return helper.calls.size() > before && helper.calls.last().method == OfflineMethod::report; }, 10000);
    }

    void setStatus(const QByteArray& isEnabled, const QByteArray& isActive = "active\n")
    {
        const int enabledExit = isEnabled.startsWith("enabled") ? 0 : 1;
        systemctl.answer({QStringLiteral("is-enabled"), HelperRegistration::socketUnit}, isEnabled, enabledExit);
        systemctl.answer({QStringLiteral("is-active"), HelperRegistration::socketUnit}, isActive,
            isActive == "active\n" ? 0 : 3);
    }

    QStringList scriptRun(const QString& word) const { return {script, word}; }
};

// Runs `start` with a completion and waits until it has been called; the value it got.
template<typename T> std::optional<T> await(const std::function<void(std::function<void(T)>)>& start, int ms = 10000)
{
    std::optional<T> result;
    start([&result](T value) { result = std::move(value); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, ms);
    return result;
}

} // namespace bw::test
