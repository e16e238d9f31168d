#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace bw::test {

// A stand-in for a system tool: a shell script that logs each argument list it is run with and
// answers the ones a test scripted with their output and exit status (anything else: no output, 0).
class FakeTool {
public:
    FakeTool(const QString& directory, const QString& name);

    QString path() const { return m_path; }

    void answer(const QStringList& arguments, const QByteArray& output, int status = 0, const QByteArray& errorOutput = {});
    // Every run waits far longer than any test's time-out.
    void hang();
    // A shell command every run carries out before answering.
    void alsoRun(const QString& command);

    // The argument lists of every run so far, in order.
    QList<QStringList> calls() const;
    void clearCalls();

private:
    void write();

    struct Answer {
        QStringList arguments;
        QString outputFile;
        QString errorFile;
        int status;
    };

    QString m_path;
    QString m_log;
    QList<Answer> m_answers;
    bool m_hangs = false;
    QString m_alsoRun;
};

} // namespace bw::test
