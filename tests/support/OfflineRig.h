#pragma once

#include "document/Alerts.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "support/FakeTool.h"
#include "support/ScriptedHelper.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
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
        return QTest::qWaitFor([&] { return shown.size() >= count; }, 5000);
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

// A controller over a scripted helper, fake systemctl and pkexec, and a settings file of its own,
// with every interval cut to a fraction of a second.
struct OfflineRig {
    static inline const QString script = QStringLiteral("/opt/brellonwick/libexec/brellonwick-offline-setup");

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    FakeTool systemctl{folder.path(), QStringLiteral("systemctl")};
    FakeTool pkexec{folder.path(), QStringLiteral("pkexec")};
    ScriptedHelper helper{socketPath()};
    HelperRegistration registration{{systemctl.path(), pkexec.path(), script, std::chrono::milliseconds(2000),
        std::chrono::milliseconds(2000)}};
    std::vector<UsageFeature> counted;
    std::unique_ptr<OfflineController> controller = makeController(QCoreApplication::applicationFilePath());
    RecordingAlerts alerts;
    QObject window;
    bool hasWindow = false;
    OfflineDialogs dialogs{{controller.get(), &alerts,
        [this] { return hasWindow ? WindowToken{&window} : WindowToken{}; }, std::chrono::milliseconds(300)}};

    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }

    // The real helper runs its tools before it answers: give it the real time-outs.
    std::unique_ptr<OfflineController> makeController(const QString& served, const QString& socket = {},
        std::chrono::milliseconds timeout = std::chrono::milliseconds(300))
    {
        OfflineController::Settings settings;
        settings.socketPath = socket.isEmpty() ? socketPath() : socket;
        settings.servedExecutable = served;
        settings.runningExecutable = QCoreApplication::applicationFilePath();
        settings.commandTimeout = timeout;
        settings.followUpTimeout = timeout;
        settings.pollInterval = std::chrono::milliseconds(100);
        settings.pollTimeout = timeout;
        settings.defaults = &defaults;
        settings.registration = &registration;
        settings.countUsage = [this](UsageFeature feature) { counted.push_back(feature); };
        return std::make_unique<OfflineController>(settings);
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
template<typename T> std::optional<T> await(const std::function<void(std::function<void(T)>)>& start, int ms = 5000)
{
    std::optional<T> result;
    start([&result](T value) { result = std::move(value); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, ms);
    return result;
}

} // namespace bw::test
