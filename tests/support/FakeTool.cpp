/*
 * Writes a shell script that plays a command line tool and records how it was called. Each run
 * appends its arguments to a log, runs any extra commands, hangs if told to, and then gives the
 * answer stored for its arguments. Every setter rewrites the whole script, so a change applies to
 * runs started afterwards; calls() reads the log back.
 */
#include "support/FakeTool.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace bw::test {

namespace {

QString quoted(const QString& text)
{
    // Within single quotes the shell takes everything literally except the quote itself, which
    // would end the string.
    Q_ASSERT(!text.contains(u'\''));
    return u'\'' + text + u'\'';
}

} // namespace

FakeTool::FakeTool(const QString& directory, const QString& name)
    : m_path(QDir(directory).filePath(name))
    , m_log(QDir(directory).filePath(name + QStringLiteral(".log")))
{
    write();
}

void FakeTool::answer(const QStringList& arguments, const QByteArray& output, int status, const QByteArray& errorOutput)
{
    // The number of answers so far makes the name unique: the first gets .answer0, the next
    // .answer1. Keeping the output in files spares any quoting of its bytes in the script.
    const QString outputFile = m_path + QStringLiteral(".answer%1").arg(m_answers.size());
    const QString errorFile = outputFile + QStringLiteral(".error");
    for (const auto& [name, bytes] : {std::pair{outputFile, output}, std::pair{errorFile, errorOutput}}) {
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    m_answers.append({arguments, outputFile, errorFile, status});
    write();
}

void FakeTool::hang()
{
    m_hangs = true;
    write();
}

void FakeTool::alsoRun(const QString& command)
{
    m_alsoRun += command + u'\n';
    write();
}

QList<QStringList> FakeTool::calls() const
{
    QFile file(m_log);
    QList<QStringList> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A line of run, tab, -a, tab, b gives the arguments -a and b. A call without arguments
        // still logs run, so it isn't skipped as empty and gives an empty list.
        QStringList arguments = QString::fromUtf8(line).split(u'\t');
        arguments.removeFirst(); // the marker that starts every line
        calls.append(arguments);
    }
    return calls;
}

void FakeTool::clearCalls()
{
    QFile::remove(m_log);
}

void FakeTool::write()
{
    QString script
        = QStringLiteral(
              "#!/bin/sh\n{ printf run; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; printf '\\n'; } >> ")
        + quoted(m_log) + u'\n';
    script += m_alsoRun;
    // Notes the process ids of the script and its sleeping child, so that a test can see whether
    // both were ended. Left alone, the script goes on to its answer after 60 seconds.
    if (m_hangs)
        script += QStringLiteral("echo $$ > ") + quoted(m_path + QStringLiteral(".pid"))
            + QStringLiteral("\nsleep 60 &\necho $! > ") + quoted(m_path + QStringLiteral(".child"))
            + QStringLiteral("\nwait\n");
    // The arguments are compared joined by spaces, so "a b" as one argument matches the same
    // answer as a and b. The first match wins; with none, the script prints nothing and exits with
    // 0.
    script += QStringLiteral("case \"$*\" in\n");
    for (const Answer& a : m_answers)
        script += QStringLiteral("%1) cat %2; cat %3 >&2; exit %4;;\n")
                      .arg(quoted(a.arguments.join(u' ')), quoted(a.outputFile), quoted(a.errorFile))
                      .arg(a.status);
    script += QStringLiteral("esac\nexit 0\n");
    QFile file(m_path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(script.toUtf8());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

} // namespace bw::test
