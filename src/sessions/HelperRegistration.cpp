/*
 * Turns the output of two command-line tools into a status or an error text. Reading the status
 * asks systemctl up to two questions, one after the other, and statusFrom() judges the answers
 * together. Changing the registration is a single pkexec run, whose exit code failureFrom()
 * translates. Both judgements are static functions of the tool output alone, apart from the
 * running of the tools.
 */
#include "sessions/HelperRegistration.h"

#include "sessions/ToolProcess.h"

namespace bw {

namespace {

// The first line of what the tool printed, cut to a length a dialog can show.
QString firstLine(const QByteArray& output)
{
    // Counted without the ellipsis: a line of 450 characters comes out as 300 and the ellipsis,
    // 301 in all.
    constexpr qsizetype longest = 300;
    const QString line = QString::fromUtf8(output).trimmed().section(u'\n', 0, 0).trimmed();
    return line.size() > longest ? line.left(longest) + QChar(0x2026) : line;
}

QString word(const ToolOutput& output)
{
    // Asks only whether the tool ran, not whether it succeeded, because is-enabled prints a useful
    // word such as "disabled" along with a non-zero exit.
    return output.ran() ? QString::fromUtf8(output.standardOutput).trimmed() : QString();
}

QString argumentFor(HelperRegistration::Change change)
{
    switch (change) {
    case HelperRegistration::Change::enable:
        return QStringLiteral("enable");
    case HelperRegistration::Change::disable:
        return QStringLiteral("disable");
    case HelperRegistration::Change::restart:
        return QStringLiteral("restart");
    }
    Q_UNREACHABLE();
}

} // namespace

HelperRegistration::Settings HelperRegistration::installedSettings()
{
    // Only the three paths are given, in the order the struct declares them; the time-outs keep
    // their defaults.
    return {QStringLiteral(BW_SYSTEMCTL_PATH), QStringLiteral(BW_PKEXEC_PATH), QStringLiteral(BW_OFFLINE_SETUP_PATH)};
}

HelperRegistration& HelperRegistration::shared()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static HelperRegistration* const instance = new HelperRegistration(installedSettings());
    return *instance;
}

HelperRegistration::HelperRegistration(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

void HelperRegistration::readStatus(std::function<void(HelperStatus)> done)
{
    // Captured by value below, since the second question is asked after readStatus() has returned.
    const auto ask = [this](const QString& question, std::function<void(const ToolOutput&)> then) {
        ToolProcess::run(m_settings.systemctl, {question, socketUnit}, m_settings.statusTimeout, this, std::move(then));
    };
    ask(QStringLiteral("is-enabled"), [this, ask, done](const ToolOutput& isEnabled) {
        const auto conclude = [this, done](HelperStatus status) {
            // Kept before the callback runs, so lastStatus() already agrees with what the callback
            // is given.
            m_lastStatus = status;
            done(status);
        };
        const QString enabled = word(isEnabled);
        if (enabled != QLatin1String("enabled") && enabled != QLatin1String("enabled-runtime")) {
            // The second answer can be left empty here: for a word other than the two switched-on
            // ones, statusFrom() returns before looking at it.
            conclude(statusFrom(isEnabled, {}));
            return;
        }
        ask(QStringLiteral("is-active"),
            [isEnabled, conclude](const ToolOutput& isActive) { conclude(statusFrom(isEnabled, isActive)); });
    });
}

HelperStatus HelperRegistration::statusFrom(const ToolOutput& isEnabled, const ToolOutput& isActive)
{
    // is-enabled exits non-zero for every state but the switched-on ones, so only those need exit 0.
    const QString enabled = word(isEnabled);
    if (enabled == QLatin1String("disabled"))
        return HelperStatus::notRegistered;
    if (enabled == QLatin1String("not-found"))
        return HelperStatus::notFound;
    // Also takes in an empty word, which is what a tool that did not run gives.
    if ((enabled != QLatin1String("enabled") && enabled != QLatin1String("enabled-runtime")) || !isEnabled.succeeded())
        return HelperStatus::other;
    // "enabled" with exit 0 followed by "inactive" gives requiresApproval; with "active" and exit
    // 0 it gives enabled.
    return word(isActive) == QLatin1String("active") && isActive.succeeded() ? HelperStatus::enabled
                                                                              : HelperStatus::requiresApproval;
}

void HelperRegistration::change(Change change, std::function<void(std::optional<QString>)> done)
{
    ToolProcess::run(m_settings.pkexec, {m_settings.setUpScript, argumentFor(change)}, m_settings.changeTimeout, this,
        [done](const ToolOutput& output) { done(failureFrom(output)); });
}

std::optional<QString> HelperRegistration::failureFrom(const ToolOutput& pkexec)
{
    if (!pkexec.ran())
        return pkexec.failure;
    switch (pkexec.exitCode) {
    case 0:
        return std::nullopt;
    // pkexec itself exits with 126 when the password dialog is dismissed, and with 127 when
    // authorisation is refused or fails.
    case 126:
        return QStringLiteral("The password request was cancelled, so nothing was changed.");
    case 127:
        return QStringLiteral("Brellonwick was not allowed to set up the helper: ") + firstLine(pkexec.standardError);
    default:
        break;
    }
    // The first line of the error output serves as the message; with exit status 3 and no output
    // the text names the 3 instead.
    const QString line = firstLine(pkexec.standardError);
    return line.isEmpty() ? QStringLiteral("Setting up the helper failed (exit status %1).").arg(pkexec.exitCode) : line;
}

} // namespace bw
