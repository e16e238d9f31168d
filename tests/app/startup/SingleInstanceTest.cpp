/*
 * Starts a probe program as real processes and checks that, among launches sharing a runtime
 * folder, one serves while later ones hand over their files and exit. Launch wraps one such
 * process; a test follows it through the lines it prints, its exit status and its standard error.
 * A launch counts as ready once it has printed "serving", so tests wait for that line before they
 * kill or stop the server or write to its socket. The last test leaves the probe aside and checks
 * in the test process itself how the private folder is made and refused.
 */
#include "app/startup/HandOver.h"
#include "app/startup/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace bw {
namespace {

// One launch of the probe, which settles the single instance as the application does.
class Launch {
public:
    // Returns once the process runs, which is earlier than when it serves; callers wait for
    // "serving" themselves.
    Launch(const QString& runtimeFolder, const QString& workingFolder, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The folder decides which launches meet: the same path means the same instance, and a
        // temporary one keeps the probes apart from an application running in the user's session.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workingFolder);
        m_process.start(QStringLiteral(BW_INSTANCE_PROBE), arguments);
        m_process.waitForStarted();
    }

    // Ends a probe that still runs, so that none outlives its test, and waits until it is gone
    // before the QProcess is destroyed.
    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid(), SIGCONT);
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Zero once the process has ended, and kill() with 0 signals the test's own process group, so
    // signal a launch only while it runs.
    qint64 pid() const { return m_process.processId(); }

    // Waits for the line on standard output; false when the process ends or the time runs out.
    bool waitForLine(const QString& line, int milliseconds = 15000)
    {
        const QDeadlineTimer deadline(milliseconds);
        // Lines read on the way stay in m_lines, so a line that arrived during an earlier wait is
        // still found. For the same reason a second wait for the same text succeeds at once and
        // cannot show that it was printed twice.
        while (!m_lines.contains(line)) {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
            if (m_lines.contains(line))
                break;
            // Tested only after the buffered lines were read, so a probe that printed the line and
            // then ended still counts.
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return true;
    }

    // The exit status once the process ended in time, else -1.
    int exitCode(int milliseconds = 15000)
    {
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(milliseconds);
        // A process ended by a signal has no normal exit and also gives -1, which a real exit
        // status cannot be.
        if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

    // Reading empties the buffer, so a second call returns only what came since; keep the result
    // if several checks need it.
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Holds only what waitForLine() has not already taken, so it suits a launch whose lines were
    // not waited for.
    QString output()
    {
        m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readAllStandardOutput());
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    // Both folders are new for each test, so tests cannot meet each other's instance. They outlive
    // the launches, which are locals of the test body.
    QTemporaryDir runtime;
    QTemporaryDir work;

    QString socketPath() const { return runtime.filePath(QStringLiteral("brellonwick/instance")); }
    QString workFile(const QString& name) const { return QDir::cleanPath(work.filePath(name)); }

    std::unique_ptr<Launch> launch(const QStringList& arguments = {}, const QString& folder = {})
    {
        return std::make_unique<Launch>(runtime.path(), folder.isEmpty() ? work.path() : folder, arguments);
    }
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsRelativeFileToTheFirstAndExits)
{
    auto first = launch();
    ASSERT_TRUE(first->waitForLine(QStringLiteral("serving")));
    // Without arguments the first launch reports "reopen" in place of an "open" line.
    EXPECT_TRUE(first->waitForLine(QStringLiteral("reopen")));

    QDir(work.path()).mkdir(QStringLiteral("elsewhere"));
    // The second launch runs in another folder than the server, so "notes.md" must become
    // elsewhere/notes.md; resolved by the server it would be notes.md in the work folder. After
    // "--" the leading dash of "-draft.md" no longer marks an option.
    auto second = launch({QStringLiteral("notes.md"), QStringLiteral("--"), QStringLiteral("-draft.md")},
        workFile(QStringLiteral("elsewhere")));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(first->waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("elsewhere/notes.md"))));
    EXPECT_TRUE(first->waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("elsewhere/-draft.md"))));

    auto third = launch({QStringLiteral("--new-document")});
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(first->waitForLine(QStringLiteral("new-document")));
    EXPECT_FALSE(second->output().contains(QStringLiteral("serving")));
}

TEST_F(SingleInstanceTest, TheLaunchAfterAKilledInstanceServesInItsPlace)
{
    auto first = launch();
    ASSERT_TRUE(first->waitForLine(QStringLiteral("serving")));
    ::kill(first->pid(), SIGKILL);
    // Besides checking the death by signal, this waits until the process is gone before the next
    // launch starts.
    EXPECT_EQ(first->exitCode(), -1);
    // SIGKILL leaves no time to tidy up. Without the leftover socket file the second launch would
    // merely be a first one.
    ASSERT_TRUE(QFile::exists(socketPath()));

    auto second = launch({QStringLiteral("a.md")});
    EXPECT_TRUE(second->waitForLine(QStringLiteral("serving")));
    EXPECT_TRUE(second->waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("a.md"))));
}

TEST_F(SingleInstanceTest, LaunchesStartedTogetherEndWithOneServer)
{
    // Which launch wins depends on timing, so the race is run ten times, each time in a fresh
    // runtime folder.
    for (int pair = 0; pair < 10; ++pair) {
        SCOPED_TRACE(pair);
        QTemporaryDir pairRuntime;
        Launch a(pairRuntime.path(), work.path(), {QStringLiteral("a.md")});
        Launch b(pairRuntime.path(), work.path(), {QStringLiteral("b.md")});
        // If a hands over and exits, this returns false as soon as it ends, without using up the
        // 15 seconds; then b must be the server.
        const bool aServes = a.waitForLine(QStringLiteral("serving"));
        Launch& server = aServes ? a : b;
        Launch& client = aServes ? b : a;
        if (!aServes) {
            ASSERT_TRUE(b.waitForLine(QStringLiteral("serving")));
        }
        EXPECT_EQ(client.exitCode(), 0) << qPrintable(client.errors());
        EXPECT_TRUE(server.waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("a.md"))));
        EXPECT_TRUE(server.waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("b.md"))));
    }
}

TEST_F(SingleInstanceTest, MalformedAndOversizedLinesAreRefusedAndTheServerKeepsServing)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForLine(QStringLiteral("serving")));

    // The second line is valid JSON but names a relative file without a folder to resolve it
    // against. The third is 16 bytes over the limit and has no newline, so it has to be refused
    // before any line end arrives.
    const QByteArray lines[] = {
        QByteArrayLiteral("this is not JSON\n"),
        QByteArrayLiteral("{\"workingDirectory\":\"\",\"files\":[\"relative.md\"],\"newDocument\":false,"
                          "\"startupId\":\"\",\"activationToken\":\"\"}\n"),
        QByteArray(HandOver::maximumLineBytes + 16, 'x'),
    };
    for (const QByteArray& line : lines) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(10000));
        socket.write(line);
        socket.waitForBytesWritten(10000);
        // The server drops the connection without acknowledging.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) { }
        EXPECT_EQ(socket.readAll(), QByteArray());
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    }

    auto later = launch({QStringLiteral("later.md")});
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(server->waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("later.md"))));
    const QString log = server->errors();
    EXPECT_EQ(log.count(QStringLiteral("Dropped a malformed hand-over")), 2) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("longer than"))) << qPrintable(log);
}

TEST_F(SingleInstanceTest, AStoppedServerMakesTheNextLaunchFailWithoutASecondInstance)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForLine(QStringLiteral("serving")));
    ::kill(server->pid(), SIGSTOP);

    auto later = launch({QStringLiteral("later.md")});
    // Twice the usual wait, so that the launch can give up by itself with status 1; still running
    // at the end would read as -1.
    EXPECT_EQ(later->exitCode(30000), 1);
    const QString errors = later->errors();
    EXPECT_TRUE(errors.contains(QStringLiteral("did not answer"))) << errors.toStdString();
    EXPECT_FALSE(later->output().contains(QStringLiteral("serving")));

    // The stopped instance still owns the socket and serves once it runs again.
    ::kill(server->pid(), SIGCONT);
    // The hand-over was already sent when the later launch gave up, so the server still opens the
    // file after it resumes.
    EXPECT_TRUE(server->waitForLine(QStringLiteral("open ") + workFile(QStringLiteral("later.md"))));
}

TEST(RuntimeFolderTest, IsMadePrivateAndRefusedWhenOthersCouldReachIt)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString folder = runtime.filePath(QStringLiteral("brellonwick"));

    RuntimeFolder::Prepared prepared = RuntimeFolder::prepare();
    EXPECT_EQ(prepared.path, folder);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mask keeps the permission bits and drops the file type; 0700 leaves access to the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ::chmod(QFile::encodeName(folder).constData(), 0755);
    prepared = RuntimeFolder::prepare();
    EXPECT_TRUE(prepared.path.isEmpty());
    EXPECT_TRUE(prepared.error.contains(QStringLiteral("open to other users")));

    QDir(folder).removeRecursively();
    // The link is made first and its target after it, so by the time of the call it leads to a
    // real folder and is still refused for being a link.
    QFile::link(runtime.filePath(QStringLiteral("target")), folder);
    QDir(runtime.path()).mkdir(QStringLiteral("target"));
    prepared = RuntimeFolder::prepare();
    EXPECT_TRUE(prepared.path.isEmpty());
    EXPECT_TRUE(prepared.error.contains(QStringLiteral("not a folder")));
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace bw
