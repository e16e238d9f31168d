/*
 * Runs small shell scripts and FakeTool through ToolRunner and checks what the child receives and
 * what comes back. A ToolResult keeps two things apart: `failure` is set when the tool could not
 * be started or was stopped at the time-out, while a tool that ran to its end has its exit code in
 * `status`, even when that is not 0.
 */
#include "offline-helper/ToolRunner.h"
#include "support/FakeTool.h"
#include "QStringPrinting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;
using namespace std::chrono_literals;

namespace {

// The script is closed when `file` goes out of scope, before the caller gets to run it; Linux
// refuses to execute a file that is still open for writing.
QString writeScript(const QTemporaryDir& folder, const QString& name, const QByteArray& body)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

// The state letter follows the process name, which may itself hold spaces and brackets, so the
// search is for the last ')'. In "812 (sleep) Z 1" that is position 10, and the letter is at 12.
bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z"; // a zombie no longer runs
}

TEST(ToolRunner, PassesArgumentsAsTheyAreAndCombinesOutput)
{
    QTemporaryDir folder;
    FakeTool tool(folder.path(), QStringLiteral("tool"));
    // A shell would split the first argument and expand the second. Each has to arrive whole, as
    // one argument with its text untouched.
    tool.answer({QStringLiteral("a b"), QStringLiteral("$(reboot); x")}, "said\n", 3);
    const ToolResult result = ToolRunner().run(tool.path(), {QStringLiteral("a b"), QStringLiteral("$(reboot); x")});
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, QStringLiteral("said\n"));
    ASSERT_EQ(tool.calls().size(), 1);
    EXPECT_EQ(tool.calls().first(), (QStringList{QStringLiteral("a b"), QStringLiteral("$(reboot); x")}));

    // Standard error ends up in the same text as standard output, in the order written.
    const QString both = writeScript(folder, QStringLiteral("both"), "echo out; echo err >&2; exit 0\n");
    EXPECT_EQ(ToolRunner().run(both, {}).output, QStringLiteral("out\nerr\n"));
}

TEST(ToolRunner, GivesTheToolNothingOfTheHelpersOwn)
{
    QTemporaryDir folder;
    // Set in the test's own environment, where an inheriting child would show it. PWD is filtered
    // out of the listing because the shell sets that one itself.
    qputenv("BW_SECRET_OF_THE_HELPER", "1");
    // Reading standard input ends at once: it is /dev/null, not whatever the helper was given.
    const QString script = writeScript(folder, QStringLiteral("env"), "cat; env | grep -v '^PWD=' | sort\n");
    const ToolResult result = ToolRunner(5s).run(script, {});
    qunsetenv("BW_SECRET_OF_THE_HELPER");
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.output, QStringLiteral("LC_ALL=C\nPATH=/usr/sbin:/usr/bin:/sbin:/bin\n"));
}

TEST(ToolRunner, ReportsToolsThatCannotRun)
{
    QTemporaryDir folder;
    // A bare name is turned down rather than looked up in PATH; an absolute path to nothing brings
    // the system's own error text.
    const struct {
        QString tool;
        QString text;
    } cases[] = {
        {QStringLiteral("nmcli"), QStringLiteral("could not run nmcli: not an absolute path")},
        {folder.filePath(QStringLiteral("missing")),
            QStringLiteral("could not run %1: No such file or directory")
                .arg(folder.filePath(QStringLiteral("missing")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        const ToolResult result = ToolRunner().run(c.tool, {});
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->localizedDescription(), c.text);
        EXPECT_FALSE(result.succeeded());
    }
}

TEST(ToolRunner, CapsTheOutput)
{
    QTemporaryDir folder;
    const QString script = writeScript(folder, QStringLiteral("chatty"),
        "i=0; while [ $i -lt 3000 ]; do echo "
        "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'; i=$((i+1)); "
        "done\n");
    const ToolResult result = ToolRunner().run(script, {});
    // Reaching the limit is not a failure: the run still counts as succeeded, and the result just
    // holds no more than outputLimit characters.
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.size(), ToolRunner::outputLimit);
}

TEST(ToolRunner, StopsAHungToolWithEverythingItStarted)
{
    QTemporaryDir folder;
    FakeTool tool(folder.path(), QStringLiteral("hung"));
    tool.hang();
    const ToolResult result = ToolRunner(300ms).run(tool.path(), {QStringLiteral("device"), QStringLiteral("connect")});
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->localizedDescription(),
        tool.path() + QStringLiteral(" did not finish within 300 ms and was stopped"));
    // Both process ids that the fake left beside itself have to be gone, so ending the tool alone
    // would not pass.
    for (const QString& suffix : {QStringLiteral(".pid"), QStringLiteral(".child")}) {
        QFile file(tool.path() + suffix);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const pid_t pid = file.readAll().trimmed().toInt();
        ASSERT_GT(pid, 0);
        // A killed process may take a moment to disappear, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 5000)) << suffix.toStdString();
    }
}

} // namespace
