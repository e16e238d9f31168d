/*
 * Builds paths for test artefacts and fixtures.
 */
#include "TestOutput.h"

#include <QDir>

namespace bw::test {

QString outputPath(const QString& fileName)
{
    QString dir = qEnvironmentVariable("BW_TEST_OUTPUT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brellonwick-test-output"));
    // Creates missing parents too and accepts an existing folder, so callers can write at once.
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
}

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(BW_TEST_FIXTURES_DIR)).filePath(relative);
}

} // namespace bw::test
