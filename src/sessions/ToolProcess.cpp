/*
 * Starts an external program and reports through a callback how it ended, without waiting for it.
 * Each call makes its own QProcess, a timer owned by that process and a shared ToolOutput, which
 * the connected lambdas fill as data arrives. Exit, failed start and time-out all go through one
 * closure, which reports only the first of them.
 */
#include "sessions/ToolProcess.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace bw::ToolProcess {

namespace {

// Appends only what still fits under outputLimit: with 65,000 bytes kept and 1,000 more arriving,
// 536 are added and the rest is dropped.
void keepUpTo(QByteArray& kept, const QByteArray& more)
{
    kept.append(more.left(outputLimit - kept.size()));
}

} // namespace

void run(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout, QObject* context,
    std::function<void(const ToolOutput&)> done)
{
    if (!QDir::isAbsolutePath(program)) {
        ToolOutput output;
        output.failure = QStringLiteral("%1 is not an absolute path").arg(program);
        // Goes through the event loop, so the caller does not get this failure before run() has
        // returned.
        QTimer::singleShot(0, context, [done, output] { done(output); });
        return;
    }
    auto* process = new QProcess(context);
    auto* timer = new QTimer(process);
    auto output = std::make_shared<ToolOutput>();
    // A context being destroyed takes its tools down with it; nobody is left to hear of them.
    auto finish = [process, output, done, context = QPointer<QObject>(context)](const QString& failure) {
        // A process killed at the time-out still emits finished, so the property set by the first
        // report stops a second one.
        if (!context || process->property("bwFinished").toBool())
            return;
        process->setProperty("bwFinished", true);
        // Collects what is still buffered, so the end of the output is not lost.
        keepUpTo(output->standardOutput, process->readAllStandardOutput());
        keepUpTo(output->standardError, process->readAllStandardError());
        output->failure = failure;
        // With a failure the exit code stays at -1.
        if (failure.isEmpty())
            output->exitCode = process->exitCode();
        done(*output);
    };

    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
        [process, output] { keepUpTo(output->standardOutput, process->readAllStandardOutput()); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
        [process, output] { keepUpTo(output->standardError, process->readAllStandardError()); });
    QObject::connect(process, &QProcess::finished, process, [process, finish](int, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit ? QString()
                                              : QStringLiteral("%1 stopped unexpectedly").arg(process->program()));
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        // A crash raises an error too, but finished follows it and does the reporting. After a
        // failed start no finished comes, so this handler reports and deletes the process itself.
        if (error != QProcess::FailedToStart)
            return;
        finish(QStringLiteral("%1 could not be started: %2").arg(process->program(), process->errorString()));
        process->deleteLater();
    });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, finish] {
        // Reported before the kill, so the crash exit that the kill brings about finds the result
        // already given.
        finish(QStringLiteral("%1 did not finish in time").arg(process->program()));
        process->kill();
    });
    timer->start(timeout);
    process->start();
}

} // namespace bw::ToolProcess
