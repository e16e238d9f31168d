/*
 * Turns three termination signals into the received signal by way of a pipe. The handler writes
 * the signal's number as one byte, and the notifier on the read end runs readPipe, which emits
 * once for each byte from the event loop. The pipe and the previous actions are process-wide
 * state, so a second object may be made only after the first is destroyed.
 */
#include "app/startup/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
std::array<struct sigaction, handledSignals.size()> previousActions{};

extern "C" void writeToPipe(int signalNumber)
{
    // The handler can interrupt code between a failed call and its look at errno, so the write
    // must leave no trace there.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(pipeEnds[0] < 0);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("Cannot make the pipe for termination signals");
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], nullptr, &previousActions[i]);
        // Started ignoring it (under nohup, say): the writer means the application to outlive
        // the terminal.
        if (previousActions[i].sa_handler != SIG_IGN)
            ::sigaction(handledSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    // The handlers are already back to the previous ones here, so no signal can write to a closed
    // descriptor.
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // The read end is non-blocking: the loop ends when the pipe is empty instead of stalling the
    // event loop.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit received(byte);
}

} // namespace bw
