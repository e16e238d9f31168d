/*
 * Runs the action in a forked child and brings its outcome back over a pipe as one tag byte,
 * followed by the exception's message if it threw one. Forking keeps the limit and the ignored
 * signal out of the calling process. The parent drains the pipe before it waits for the child,
 * because a child blocked on a full pipe would never exit. Only a zero exit with a non-empty
 * report counts as an answer; the rest becomes "died".
 */
#include "FileSizeLimit.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bw::test {

namespace {

constexpr char kFinished = 'F';
constexpr char kThrew = 'T';

void writeAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

[[noreturn]] void runChild(int reportFd, off_t limitBytes, const std::function<void()>& action)
{
    // Soft and hard limit are set alike, so an unprivileged action cannot raise its own limit
    // again. The limit concerns files, not pipes, so the report still gets through.
    const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
        ::_exit(2);
    std::string report(1, kFinished);
    try {
        action();
    } catch (const std::exception& error) {
        report = std::string(1, kThrew) + error.what();
    } catch (...) {
        report = std::string(1, kThrew);
    }
    writeAll(reportFd, report);
    ::_exit(0);
}

} // namespace

LimitedRun runUnderFileSizeLimit(off_t limitBytes, const std::function<void()>& action)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {LimitedRun::Outcome::died, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], limitBytes, action);
    }
    ::close(fds[1]);
    // Reading ends at end of file, which comes only once no process holds the write end, hence the
    // close just before.
    const std::string report = child > 0 ? readAll(fds[0]) : std::string();
    ::close(fds[0]);
    if (child < 0)
        return {LimitedRun::Outcome::died, QStringLiteral("no child process")};

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return {LimitedRun::Outcome::died,
            WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                : QStringLiteral("exit status %1").arg(WEXITSTATUS(status))};
    if (report.front() == kFinished)
        return {LimitedRun::Outcome::finished, {}};
    return {LimitedRun::Outcome::threw, QString::fromStdString(report.substr(1))};
}

} // namespace bw::test
