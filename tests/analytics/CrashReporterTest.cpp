/*
 * Crashes real child processes and follows each report from the signal handler to the collector's
 * queue. For each way of dying, the parent prepares a report folder, forks a child that crashes,
 * and waits for its death. It then collects the folder and checks the summary. Preparing comes
 * before fork(), which keeps that work out of the child.
 */
#include "analytics/CrashCollector.h"
#include "analytics/CrashReporter.h"
#include "platform/UserDefaults.h"
#include "settings/UsageKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace bw {
namespace {

// volatile keeps the compiler from dropping the store, and noinline from folding the function into
// its caller.
[[gnu::noinline]] void writeThroughNull(volatile int* target)
{
    *target = 1;
}

[[gnu::noinline]] void crashBySegmentationFault()
{
    writeThroughNull(nullptr);
}

[[gnu::noinline]] void crashByAbort()
{
    std::abort();
}

TEST(CrashReporter, AFatalSignalLeavesAReportTheCollectorReads)
{
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* signalName;
        const char* type;
    };
    // A write to null hits an unmapped address, hence SEGV_MAPERR; abort() sends its signal to its
    // own thread, hence SI_TKILL.
    const Case cases[] = {
        {"segmentation fault", crashBySegmentationFault, SIGSEGV, "SIGSEGV", "SEGV_MAPERR"},
        {"abort", crashByAbort, SIGABRT, "SIGABRT", "SI_TKILL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString reports = folder.filePath(QStringLiteral("DiagnosticReports"));
        ASSERT_TRUE(CrashReporter::prepare(reports));

        // The child only installs the handlers and crashes: after fork() in a threaded process,
        // everything that runs there must be async-signal-safe, which is what the handler claims.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CrashReporter::installHandlers();
            c.crash();
            // Reached only if the crash did not happen: the child then ends as a normal exit,
            // which the parent's WIFSIGNALED check catches, and never runs on into the rest of the
            // test.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The handler must still let the signal end the process, so that the parent sees the true
        // cause of death.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const QStringList written = QDir(reports).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1) << written.join(' ').toStdString();
        EXPECT_TRUE(written.first().startsWith(QStringLiteral("Brellonwick-")));
        EXPECT_TRUE(written.first().endsWith(QStringLiteral(".ips")));

        UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
        // Without a stored moment the collection would only mark the time and read nothing. A
        // minute back and a second ahead put the new file inside the window.
        defaults.setDate(QDateTime::currentDateTimeUtc().addSecs(-60), UsageKeys::crashesReadUntil);
        CrashCollector::collect(defaults, reports, QDateTime::currentDateTimeUtc().addSecs(1));
        const auto queue = CrashCollector::pending(defaults);
        ASSERT_EQ(queue.size(), 1);
        const CrashCollector::Summary& summary = queue.first();
        EXPECT_EQ(summary.value("crash.signal"), QLatin1String(c.signalName));
        EXPECT_EQ(summary.value("crash.type"), QLatin1String(c.type));
        EXPECT_FALSE(summary.value("crash.version").isEmpty());
        EXPECT_FALSE(summary.value("crash.binary").isEmpty());
        EXPECT_TRUE(summary.contains("crash.frame.11"));
        EXPECT_FALSE(summary.contains("crash.frame.12"));
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        bool crashedInProgram = false;
        // abort() can put C library frames ahead of the program's own, so any of the first four
        // may be the match.
        for (int i = 0; i < 4; ++i)
            crashedInProgram = crashedInProgram
                || summary.value(QString::asprintf("crash.frame.%02d", i)).startsWith(program + " +");
        EXPECT_TRUE(crashedInProgram) << summary.value("crash.frame.00").toStdString();
    }
}

} // namespace
} // namespace bw
