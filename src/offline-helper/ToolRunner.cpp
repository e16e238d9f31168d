/*
 * Starts a tool with posix_spawn, collects its output through a pipe and waits for its exit until
 * a deadline. run() holds the sequence: check the path, make the pipe, spawn, then poll the pipe
 * and a pidfd together, feeding drain() and waitpid. A tool that could not be started or ran out
 * of time is told through result.failure, a tool's own non-zero exit only through result.status.
 */
#include "offline-helper/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

// Holds the descriptors of one run, -1 meaning not open, and closes those still open on whichever
// path run() returns. It does not reap the process; run() does that itself.
class Spawned {
public:
    ~Spawned()
    {
        for (int fd : {m_read, m_write, m_exited}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    int m_read = -1;
    int m_write = -1;
    int m_exited = -1; // a pidfd that becomes readable when the tool exits
    pid_t m_pid = -1;
};

// Clamped at zero because poll takes a negative time-out as waiting for ever. The cast cuts off
// fractions, so 0.4 ms left gives 0.
int pollTimeout(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, left));
}

// Folds a wait status into one number as shells do: exit code 3 gives 3, death by SIGKILL (9)
// gives 137.
int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : -1;
}

// Reads what is there without waiting; false at the end of the stream.
bool drain(int fd, QByteArray& output)
{
    char chunk[4096];
    // A bounded amount per call, so a writer that never stops cannot hold the helper here.
    for (int reads = 0; reads < 256; ++reads) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            // Past outputLimit the bytes are still read but dropped, so the tool does not block on
            // a full pipe. With 65,000 bytes held and 4,096 read, 536 are kept.
            output.append(
                chunk, std::min<qsizetype>(n, std::max<qsizetype>(0, ToolRunner::outputLimit - output.size())));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
    // After 256 full reads, 1 MiB, the stream may hold more, so it counts as still open.
    return true;
}

} // namespace

ToolResult ToolRunner::run(const QString& tool, const QStringList& arguments) const
{
    ToolResult result;
    if (!QFileInfo(tool).isAbsolute()) {
        result.failure = OfflineError::system(QStringLiteral("could not run %1: not an absolute path").arg(tool));
        return result;
    }

    Spawned child;
    int fds[2];
    // Both ends close on exec, so the tool keeps just the copies dup2 makes. The non-blocking read
    // end is what lets drain() stop at EAGAIN.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        result.failure = OfflineError::system(QStringLiteral("could not run %1: %2").arg(tool, strerror(errno)));
        return result;
    }
    child.m_read = fds[0];
    child.m_write = fds[1];
    // The tool gets a blocking end, as tools expect.
    ::fcntl(child.m_write, F_SETFL, ::fcntl(child.m_write, F_GETFL) & ~O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, child.m_write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, child.m_write, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A spawned process inherits blocked and ignored signals. The empty mask and default actions
    // keep the helper's own signal set-up out of the tool.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Group 0 makes the child the leader of a new group numbered by its own pid, which is what
    // kill(-pid) below relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(tool);
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    // The pointers lead into argumentBytes, which has to stay alive and unchanged until the spawn
    // call returns.
    std::vector<char*> argv;
    for (QByteArray& a : argumentBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The tools' messages are parsed and shown, so they speak the plain C locale.
    char pathVariable[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char localeVariable[] = "LC_ALL=C";
    char* environment[] = {pathVariable, localeVariable, nullptr};

    const int spawnError = posix_spawn(&child.m_pid, path.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        result.failure = OfflineError::system(QStringLiteral("could not run %1: %2").arg(tool, strerror(spawnError)));
        return result;
    }
    ::close(child.m_write);
    // With this copy closed, the stream can end once the last process holding the write end is
    // gone. The -1 keeps Spawned from closing the same number again.
    child.m_write = -1;
    child.m_exited = int(::syscall(SYS_pidfd_open, child.m_pid, 0));

    const auto deadline = Clock::now() + m_timeout;
    QByteArray output;
    bool open = true;
    bool exited = false;
    int waitStatus = 0;
    // The loop waits for the exit, not the end of the stream: a tool may close its output early or
    // leave a child holding it open.
    while (!exited && Clock::now() < deadline) {
        // poll skips negative descriptors, so a finished stream or a missing pidfd simply drops
        // out.
        pollfd watched[2] = {{open ? child.m_read : -1, POLLIN, 0}, {child.m_exited, POLLIN, 0}};
        int timeout = pollTimeout(deadline);
        if (child.m_exited < 0)
            timeout = std::min(timeout, 10); // no pidfd: look for the exit now and then
        if (::poll(watched, 2, timeout) < 0 && errno != EINTR)
            break;
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR))
            open = drain(child.m_read, output);
        if (child.m_exited < 0 || (watched[1].revents & POLLIN))
            exited = ::waitpid(child.m_pid, &waitStatus, WNOHANG) == child.m_pid;
    }
    if (!exited) {
        ::kill(-child.m_pid, SIGKILL);
        ::waitpid(child.m_pid, &waitStatus, 0);
        result.failure = OfflineError::system(
            QStringLiteral("%1 did not finish within %2 ms and was stopped").arg(tool).arg(m_timeout.count()));
    }
    // Whatever the tool printed last, without waiting for anything it left behind.
    if (open)
        drain(child.m_read, output);
    // After a time-out this is normally 137, from the SIGKILL.
    result.status = statusOf(waitStatus);
    result.output = QString::fromUtf8(output);
    return result;
}

} // namespace bw
