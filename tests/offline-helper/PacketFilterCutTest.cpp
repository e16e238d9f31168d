#include "offline-helper/PacketFilterCut.h"
#include "support/FakeTool.h"
#include "QStringPrinting.h"
#include "offline-helper/OfflineState.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

const QStringList listTable{
    QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")};
const QStringList deleteTable{
    QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")};
const QByteArray loadedTable
    = "table inet brellonwick {\n\tchain output {\n\t\treject comment \"brellonwick-offline\"\n\t}\n}\n";

class PacketFilterCutTest : public ::testing::Test {
protected:
    QString state() const { return folder.filePath(QStringLiteral("state")); }
    QStringList load() const { return {QStringLiteral("-f"), QDir(state()).filePath(QStringLiteral("pf.conf"))}; }

    QTemporaryDir folder;
    FakeTool nft{folder.path(), QStringLiteral("nft")};
    PacketFilterCut cut{nft.path(), state()};
};

TEST_F(PacketFilterCutTest, LoadsItsOwnTableAndChecksTheLabel)
{
    nft.answer(listTable, loadedTable);
    ASSERT_FALSE(cut.apply());
    EXPECT_EQ(nft.calls(), (QList<QStringList>{load(), listTable}));
    EXPECT_EQ(OfflineState::readFile(state(), QStringLiteral("pf.conf")), PacketFilterCut::rules().toUtf8());
    EXPECT_TRUE(cut.isApplied());
}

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
    // Nothing loaded: nothing is deleted and nothing else is reloaded.
    nft.answer(listTable, "Error: No such file or directory\n", 1);
    EXPECT_FALSE(cut.remove());
    EXPECT_EQ(nft.calls(), QList<QStringList>{listTable});

    // A table that survives its deletion is still a cut, and says so.
    FakeTool stuck(folder.path(), QStringLiteral("stuck-nft"));
    stuck.answer(listTable, loadedTable);
    stuck.answer(deleteTable, "Error: Device or resource busy\n", 1);
    const auto failure = PacketFilterCut(stuck.path(), state()).remove();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->localizedDescription(),
        QStringLiteral("nft: could not remove the rules: Error: Device or resource busy"));
    EXPECT_EQ(stuck.calls(), (QList<QStringList>{listTable, deleteTable, listTable}));
}

} // namespace
