/*
 * Runs the crash collector over folders of made-up reports and checks which of them reach the
 * queue kept in the settings. The tests write files with chosen names, contents and modification
 * times, collect at the environment's hand-set clock, and read the queue back by the version each
 * report carries. The stored read-until moment decides which files count as new, so all tests but
 * the first set it before collecting.
 */
#include "support/UsageTestEnvironment.h"

#include "analytics/CrashCollector.h"
#include "settings/UsageKeys.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::UsageTestEnvironment;

// Two JSON objects on separate lines, a header and a body. The version doubles as the label by
// which a test finds the report again in the queue.
QString reportWithVersion(const QString& version, const QString& bundle = QStringLiteral("com.osterlaine.brellonwick"))
{
    return QStringLiteral(R"({"bundleID":"%1","bug_type":"309","app_version":"%2"})"
                          "\n"
                          R"({"exception":{"type":"SEGV_MAPERR","signal":"SIGSEGV"},"threads":[]})")
        .arg(bundle, version);
}

struct ReportFolder {
    QString path;

    // A failed ASSERT_TRUE returns from this helper alone: the failure is recorded, but the
    // calling test goes on.
    void write(const QString& name, const QByteArray& content, const QDateTime& modified) const
    {
        QDir().mkpath(path);
        QFile file(path + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.flush(); // a later flush would stamp the file with the real time
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

QStringList queuedVersions(const UserDefaults& defaults)
{
    QStringList versions;
    for (const auto& summary : CrashCollector::pending(defaults))
        versions.append(summary.value(QStringLiteral("crash.version")));
    return versions;
}

TEST(CrashCollector, TheFirstCollectionOnlyMarksTheMoment)
{
    UsageTestEnvironment env;
    ReportFolder folder{env.folder.filePath(QStringLiteral("reports"))};
    // Only a minute old, yet passed over, because no read-until moment is stored.
    folder.write(QStringLiteral("Brellonwick-old.ips"), reportWithVersion("1.0").toUtf8(), env.clock.addSecs(-60));

    CrashCollector::collect(env.defaults, folder.path, env.clock);
    EXPECT_EQ(env.defaults.dateForKey(UsageKeys::crashesReadUntil), env.clock);
    EXPECT_FALSE(env.defaults.hasKey(UsageKeys::pendingCrashes));
}

TEST(CrashCollector, ReadsOnlyNewReportsOfThisApplication)
{
    UsageTestEnvironment env;
    const QDateTime readUntil = env.clock.addSecs(-3600);
    env.defaults.setDate(readUntil, UsageKeys::crashesReadUntil);
    ReportFolder folder{env.folder.filePath(QStringLiteral("reports"))};
    const QDateTime fresh = env.clock.addSecs(-60);
    folder.write("Brellonwick-a.ips", reportWithVersion("new").toUtf8(), fresh);
    // Stamped exactly at the read-until moment: the bound is exclusive, so a file of that instant
    // is not read again.
    folder.write("Brellonwick-b.ips", reportWithVersion("already read").toUtf8(), readUntil);
    folder.write("Brellonwick-c.ips", reportWithVersion("future").toUtf8(), env.clock.addSecs(5));
    folder.write("Brellonwick-d.crash", reportWithVersion("other extension").toUtf8(), fresh);
    folder.write("Other-e.ips", reportWithVersion("other name").toUtf8(), fresh);
    folder.write("Brellonwick-f.ips", reportWithVersion("other bundle", "org.example.app").toUtf8(), fresh);
    // Name and time are right here, so only the content can rule this one out.
    folder.write("Brellonwick-g.ips", "\xff\xfe not text\n{}", fresh);
    // The padding alone is as long as the maximum, so the report's own text takes the file over
    // it.
    folder.write("Brellonwick-h.ips",
        reportWithVersion("huge").toUtf8() + QByteArray(CrashCollector::maximumReportBytes, ' '), fresh);

    CrashCollector::collect(env.defaults, folder.path, env.clock);
    EXPECT_EQ(queuedVersions(env.defaults), QStringList{"new"});
    EXPECT_EQ(env.defaults.dateForKey(UsageKeys::crashesReadUntil), env.clock);

    // The report from the future is read once its moment has passed.
    env.clock = env.clock.addSecs(10);
    CrashCollector::collect(env.defaults, folder.path, env.clock);
    // The first report is not queued twice: the collection before moved the read-until moment past
    // its time.
    EXPECT_EQ(queuedVersions(env.defaults), (QStringList{"new", "future"}));
}

TEST(CrashCollector, KeepsTheLastTenQueued)
{
    UsageTestEnvironment env;
    env.defaults.setDate(env.clock.addSecs(-3600), UsageKeys::crashesReadUntil);
    ReportFolder folder{env.folder.filePath(QStringLiteral("reports"))};
    QStringList expected;
    for (int i = 0; i < 15; ++i) {
        const QString version = QString::number(i);
        // Names and times rise together, from 100 to 86 seconds before the clock. Of versions 0 to
        // 14 the ten newest, 5 to 14, must stay, oldest first.
        folder.write(QStringLiteral("Brellonwick-2026-03-10-0800%1.ips").arg(i, 2, 10, QLatin1Char('0')),
            reportWithVersion(version).toUtf8(), env.clock.addSecs(-100 + i));
        if (i >= 5)
            expected.append(version);
    }
    CrashCollector::collect(env.defaults, folder.path, env.clock);
    EXPECT_EQ(queuedVersions(env.defaults), expected);
}

TEST(CrashCollector, AQueueOfAnotherShapeStartsEmpty)
{
    UsageTestEnvironment env;
    env.defaults.setDate(env.clock.addSecs(-3600), UsageKeys::crashesReadUntil);
    // A number stands where a summary holds text. Such a queue reads as empty, and the next
    // collection starts afresh instead of failing on it.
    env.defaults.setArray(QVariantList{QVariantMap{{"crash.version", 3}}}, UsageKeys::pendingCrashes);
    EXPECT_TRUE(CrashCollector::pending(env.defaults).isEmpty());
    ReportFolder folder{env.folder.filePath(QStringLiteral("reports"))};
    folder.write("Brellonwick-a.ips", reportWithVersion("new").toUtf8(), env.clock.addSecs(-1));
    CrashCollector::collect(env.defaults, folder.path, env.clock);
    EXPECT_EQ(queuedVersions(env.defaults), QStringList{"new"});
}

} // namespace
} // namespace bw
