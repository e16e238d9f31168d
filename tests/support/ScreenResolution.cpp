/*
 * Runs the current test program again as a child process, on an offscreen screen whose resolution
 * comes from a small JSON file, and returns the child's exit code with its merged output. The
 * requested resolution also travels in the environment, where the child's tests read it back.
 */
#include "ScreenResolution.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace bw::test {

ChildRun runAtResolution(int dotsPerInch, const QString& filter)
{
    // Declared before the child, so the process is gone before its configuration is removed, even
    // when the wait times out.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {-1, QStringLiteral("could not write ") + config};
    // One `arg` fills both places marked %1; equal values keep the ratio of resolution to base at
    // 1.
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                              R"( "logicalDpi": %1, "logicalBaseDpi": %1, "dpr": 1}]})")
                   .arg(dotsPerInch)
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QStringLiteral("BW_EXPECTED_DPI"), QString::number(dotsPerInch));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(300000))
        return {-1, QStringLiteral("the child did not finish")};
    const QString output = QString::fromUtf8(child.readAll());
    // A filter that matches nothing passes too.
    if (!output.contains(QStringLiteral("[  PASSED  ]")) || output.contains(QStringLiteral("[  PASSED  ] 0 tests")))
        return {-1, output};
    // Other tests may still have failed, which the child's own code tells; after a crash that code
    // means nothing.
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, output};
}

int expectedResolution()
{
    return qEnvironmentVariableIntValue("BW_EXPECTED_DPI");
}

} // namespace bw::test
