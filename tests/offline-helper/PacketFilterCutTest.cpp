/*
 * Runs PacketFilterCut against scripted fakes of nft, so that its arguments, the order of its
 * calls and its error texts can be checked without touching kernel rules. apply() is expected to
 * load the rules file with -f and then list the table to find the label; remove() deletes the
 * table and then lists it to see whether it is gone. The rules file in the state folder doubles as
 * a record: while it exists, a table that nft cannot show counts as loaded.
 */
#include "offline-helper/PacketFilterCut.h"
#include "support/FakeTool.h"
#include "QStringPrinting.h"
#include "offline-helper/OfflineState.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QStringList listTable{
    QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")};
const QStringList deleteTable{
    QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")};
// The comment on the reject rule is the label that apply() looks for; a table of the right name
// without it does not count as a cut.
const QByteArray loadedTable
    = "table inet brellonwick {\n\tchain output {\n\t\treject comment \"brellonwick-offline\"\n\t}\n}\n";

class PacketFilterCutTest : public ::testing::Test {
protected:
    QString state() const { return folder.filePath(QStringLiteral("state")); }
    QString rulesFile() const { return QDir(state()).filePath(QStringLiteral("pf.conf")); }
    QStringList load() const { return {QStringLiteral("-f"), rulesFile()}; }

    // The order of these members matters: the fake and the cut take their paths from `folder`, so
    // it has to be built before them, and it is deleted after them.
    QTemporaryDir folder;
    FakeTool nft{folder.path(), QStringLiteral("nft")};
    PacketFilterCut cut{nft.path(), state()};
};

TEST_F(PacketFilterCutTest, LoadsItsOwnTableAndChecksTheLabel)
{
    nft.answer(listTable, loadedTable);
    // apply() returns an optional error, so false means that the cut took hold.
    ASSERT_FALSE(cut.apply());
    EXPECT_EQ(nft.calls(), (QList<QStringList>{load(), listTable}));
    EXPECT_EQ(OfflineState::readFile(state(), QStringLiteral("pf.conf")), PacketFilterCut::rules().toUtf8());
    EXPECT_TRUE(cut.isApplied());
}

// In the first case the listing shows the label, so only the exit status of the load can cause the
// failure. In the second the load succeeds and only the label is missing. The fake prints the same
// error line for both loads, but it belongs in the first message alone.
TEST_F(PacketFilterCutTest, ReportsRulesThatDidNotTakeHold)
{
    const struct {
        const char* name;
        int loadStatus;
        QByteArray listed;
        QString failure;
    } cases[] = {
        {"load refused", 1, loadedTable,
            QStringLiteral("nft: loading rules: Error: Could not process rule: Operation not permitted")},
        {"label missing", 0, "table inet brellonwick {\n}\n",
            QStringLiteral("nft: rules loaded but the label is not there")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fake of its own, "load refused" becoming load-refused, so that no
        // answer carries over.
        FakeTool tool(folder.path(), QString::fromLatin1(c.name).replace(u' ', u'-'));
        tool.answer(load(), "Error: Could not process rule: Operation not permitted\n", c.loadStatus);
        tool.answer(listTable, c.listed);
        const auto failure = PacketFilterCut(tool.path(), state()).apply();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->localizedDescription(), c.failure);
    }
}

TEST_F(PacketFilterCutTest, RemovesOnlyItsOwnTable)
{
    // Nothing loaded: the deletion is still tried, and nothing else is reloaded.
    nft.answer(deleteTable, "Error: Could not process rule: No such file or directory\n", 1);
    // nft does answer here, and no rules are on record, so a table it cannot find is simply gone:
    // the failed deletion is not reported.
    nft.answer(listTable, "Error: No such file or directory\n", 1);
    EXPECT_FALSE(cut.remove());
    EXPECT_EQ(nft.calls(), (QList<QStringList>{deleteTable, listTable}));

    // A table that survives its deletion is still a cut, and says so.
    FakeTool stuck(folder.path(), QStringLiteral("stuck-nft"));
    stuck.answer(listTable, loadedTable);
    stuck.answer(deleteTable, "Error: Device or resource busy\n", 1);
    const auto failure = PacketFilterCut(stuck.path(), state()).remove();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->localizedDescription(),
        QStringLiteral("nft: could not remove the rules: Error: Device or resource busy"));
    EXPECT_EQ(stuck.calls(), (QList<QStringList>{deleteTable, listTable}));
}

// When nft gives no answer, the record decides. Assuming the table gone would report the computer
// as online while its rules may still be refusing connections.
TEST_F(PacketFilterCutTest, ATableNftCannotShowCountsAsLoadedWhileItsRulesAreOnRecord)
{
    nft.answer(listTable, loadedTable);
    ASSERT_FALSE(cut.apply());
    ASSERT_TRUE(QFileInfo::exists(rulesFile()));

    FakeTool stalled(folder.path(), QStringLiteral("stalled-nft"));
    // This fake never finishes, so the runner's 200 ms limit ends each call; the other tool has no
    // file to start at all. Both leave remove() without an answer.
    stalled.hang();
    const struct {
        const char* name;
        QString tool;
        ToolRunner runner;
    } tools[] = {
        {"stalls past the time-out", stalled.path(), ToolRunner(std::chrono::milliseconds(200))},
        {"cannot be started", folder.filePath(QStringLiteral("missing-nft")), ToolRunner()},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        PacketFilterCut blind(t.tool, state(), t.runner);
        EXPECT_TRUE(blind.isApplied());
        const auto failure = blind.remove();
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->localizedDescription().startsWith(QStringLiteral("nft: could not remove the rules: ")));
        // The record has to outlive a failed removal, or the next isApplied() would take the
        // computer to be online.
        EXPECT_TRUE(QFileInfo::exists(rulesFile()));
    }
    // Loaded rules that cannot be shown fail the cut: the record alone does not prove it is in force.
    FakeTool listStalls(folder.path(), QStringLiteral("list-stalls-nft"));
    // Only the listing hangs. The load before it succeeds, so the failure can only come from the
    // missing proof.
    listStalls.alsoRun(QStringLiteral("[ \"$1\" = list ] && exec sleep 60"));
    EXPECT_TRUE(PacketFilterCut(listStalls.path(), state(), ToolRunner(std::chrono::milliseconds(200))).apply());

    // Once nft answers again, the table goes and so does the record.
    ASSERT_FALSE(cut.remove());
    EXPECT_FALSE(QFileInfo::exists(rulesFile()));

    // With nothing on record, a blind nft holds nothing back: a computer without nftables can go online.
    PacketFilterCut missing(folder.filePath(QStringLiteral("missing-nft")), state());
    EXPECT_FALSE(missing.isApplied());
    EXPECT_FALSE(missing.remove());
}

} // namespace
