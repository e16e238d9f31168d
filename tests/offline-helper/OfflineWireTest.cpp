/*
 * Checks the protocol of one JSON object to a line. The encoder ends a line with a line feed that
 * the decoder does not take, hence the chopped(1) between the two. Calls and replies are encoded
 * and decoded again, and hand-written lines show which spellings the decoder accepts and which it
 * refuses. LineBuffer is tested on its own: it cuts a stream of chunks into lines under a length
 * bound.
 */
#include "offline-helper/protocol/OfflineWire.h"
#include "QStringPrinting.h"
#include "offline-helper/protocol/LineBuffer.h"

#include <QList>
#include <gtest/gtest.h>

using namespace bw;

namespace {

TEST(OfflineWire, CallsSurviveTheTrip)
{
    // The extreme values must come back unchanged, which fails if a number passes through a double
    // on the way: a double is exact only up to 2^53.
    const OfflineCall calls[] = {
        {1, OfflineMethod::report},
        {2, OfflineMethod::goOffline, 90},
        {3, OfflineMethod::goOffline, std::numeric_limits<qint64>::min()},
        {4, OfflineMethod::goOnline},
        {5, OfflineMethod::setRehearsalMode, 0, true},
        {std::numeric_limits<qint64>::max(), OfflineMethod::simulateCrash},
    };
    for (const OfflineCall& call : calls) {
        const QByteArray line = OfflineWire::encode(call);
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(line.endsWith('\n'));
        // A second line feed inside the object would make the reader see two lines.
        EXPECT_EQ(line.count('\n'), 1);
        const auto decoded = OfflineWire::decodeCall(line.chopped(1));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, call);
    }
    EXPECT_EQ(OfflineWire::encode(OfflineCall{7, OfflineMethod::goOffline, 90}),
        QByteArray(R"({"id":7,"call":"goOffline","seconds":90})"
                   "\n"));
}

TEST(OfflineWire, AcceptsStandardJsonSpellings)
{
    const struct {
        const char* line;
        OfflineCall call;
    } cases[] = {
        {R"( { "call" : "goOffline" , "seconds" : -0 , "id" : 1 } )", {1, OfflineMethod::goOffline, 0}},
        {R"({"id":9223372036854775807,"call":"report"})", {std::numeric_limits<qint64>::max(), OfflineMethod::report}},
        {R"({"id":-9223372036854775808,"call":"report"})", {std::numeric_limits<qint64>::min(), OfflineMethod::report}},
        {R"({"id":2,"call":"go\u004fnline"})", {2, OfflineMethod::goOnline}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto decoded = OfflineWire::decodeCall(QByteArray(c.line));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.call);
    }
}

TEST(OfflineWire, RefusesEverythingElse)
{
    // Numbers must be plain 64-bit integers: 90.0 and 9e1 are refused though they equal 90, and so
    // are the values one past either end of the range. Unknown, repeated and missing keys are
    // refused as well. Strings must be sound text: a lone surrogate, a raw tab, the byte ff and
    // the overlong form c0 af all fail.
    const char* lines[] = {
        "",
        "report",
        R"({"id":1,"call":"report"} x)",
        R"({"id":1,"call":"report",})",
        R"({"id":1,"call":"reboot"})",
        R"({"id":1,"call":"report","extra":true})",
        R"({"id":1,"call":"report","id":2})",
        R"({"call":"report"})",
        R"({"id":1,"call":"goOffline"})",
        R"({"id":1,"call":"goOffline","seconds":"90"})",
        R"({"id":1,"call":"goOffline","seconds":90.0})",
        R"({"id":1,"call":"goOffline","seconds":9e1})",
        R"({"id":1,"call":"goOffline","seconds":090})",
        R"({"id":1,"call":"goOffline","seconds":+90})",
        R"({"id":1,"call":"goOffline","seconds":9223372036854775808})",
        R"({"id":1,"call":"goOffline","seconds":-9223372036854775809})",
        R"({"id":1,"call":"goOffline","seconds":99999999999999999999999})",
        R"({"id":1,"call":"setRehearsalMode","enabled":1})",
        R"({"id":1,"call":"setRehearsalMode","enabled":True})",
        R"({"id":1,"call":"report","note":null})",
        R"({"id":1,"call":"report","note":{}})",
        R"({"id":1,"call":"report","note":[]})",
        R"({"id":true,"call":"report"})",
        R"({"id":1,"call":"rep\ort"})",
        R"({"id":1,"call":"report\ud800"})",
        R"({"id":1,"call":"report\u12"})",
        "{\"id\":1,\"call\":\"rep\tort\"}",
        "{\"id\":1,\"call\":\"report\xff\"}",
        "{\"id\":1,\"call\":\"report\xc0\xaf\"}",
        R"({"id":1,"call":"report")",
        R"([{"id":1,"call":"report"}])",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // An EXPECT, so one accepted line does not keep the rest from being tried.
        EXPECT_FALSE(OfflineWire::decodeCall(QByteArray(line)));
    }
}

TEST(OfflineWire, RepliesSurviveTheTripWithAwkwardText)
{
    // Mixes characters that JSON has to escape with ones that take two and four bytes in UTF-8.
    const QString awkward = QStringLiteral("quote \" backslash \\ line\nfeed tab\t bell\x07 é 😀");
    const OfflineReply report{3, OfflineMethod::report, {true, false, 42, awkward}, {}};
    const auto decodedReport = OfflineWire::decodeReply(OfflineWire::encode(report).chopped(1));
    ASSERT_TRUE(decodedReport);
    EXPECT_EQ(decodedReport->id, 3);
    EXPECT_EQ(decodedReport->method, OfflineMethod::report);
    EXPECT_TRUE(decodedReport->report.isRoot);
    EXPECT_FALSE(decodedReport->report.isOffline);
    EXPECT_EQ(decodedReport->report.secondsLeft, 42);
    EXPECT_EQ(decodedReport->report.summary, awkward);

    const OfflineReply command{4, OfflineMethod::goOffline, {}, {false, awkward}};
    const auto decodedCommand = OfflineWire::decodeReply(OfflineWire::encode(command).chopped(1));
    ASSERT_TRUE(decodedCommand);
    EXPECT_EQ(decodedCommand->method, OfflineMethod::goOffline);
    EXPECT_FALSE(decodedCommand->command.ok);
    EXPECT_EQ(decodedCommand->command.message, awkward);

    // A reply shaped for another method is refused.
    EXPECT_FALSE(OfflineWire::decodeReply(R"({"id":1,"reply":"report","ok":true,"message":"online"})"));
    // The shape is right for a command, but simulateCrash has no reply, so the decoder refuses it.
    EXPECT_FALSE(OfflineWire::decodeReply(R"({"id":1,"reply":"simulateCrash","ok":true,"message":""})"));
}

TEST(OfflineWire, CutsLongTextsSoEveryReplyFitsALine)
{
    // Control characters take six bytes each once escaped: the worst case for the line's length.
    const QString longest = QString(OfflineWire::maxTextLength * 4, QChar(0x01)) + QStringLiteral("😀");
    const QByteArray line = OfflineWire::encode(OfflineReply{1, OfflineMethod::goOnline, {}, {false, longest}});
    // The bound leaves out the line feed, hence the minus one.
    EXPECT_LE(line.size() - 1, OfflineWire::maxLineLength);
    const auto decoded = OfflineWire::decodeReply(line.chopped(1));
    ASSERT_TRUE(decoded);
    // The ellipsis counts towards the limit, so one unit less than the maximum is kept from the
    // original text.
    EXPECT_EQ(decoded->command.message.size(), OfflineWire::maxTextLength);
    EXPECT_TRUE(decoded->command.message.endsWith(QChar(0x2026)));

    // The cut never splits a surrogate pair.
    const QString emoji = QString(OfflineWire::maxTextLength - 2, QChar(u'a')) + QStringLiteral("😀😀");
    // With a limit of L, the text has L - 2 letters and then two pairs. Keeping L - 1 units would
    // end on the first half of a pair, so the cut has to fall earlier.
    const auto cut = OfflineWire::decodeReply(
        OfflineWire::encode(OfflineReply{1, OfflineMethod::goOnline, {}, {false, emoji}}).chopped(1));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->command.message.isValidUtf16());
}

TEST(LineBuffer, HandsOutWholeLinesAcrossChunks)
{
    // The bound of 8 does not count the line feed: "12345678" just fits. "abc" waits for the "de"
    // of the next chunk, and "xy" for its line feed.
    LineBuffer buffer(8);
    EXPECT_TRUE(buffer.append("abc"));
    EXPECT_FALSE(buffer.takeLine());
    EXPECT_TRUE(buffer.append("de\n12345678\nxy"));
    EXPECT_EQ(buffer.takeLine(), QByteArray("abcde"));
    EXPECT_EQ(buffer.takeLine(), QByteArray("12345678"));
    EXPECT_FALSE(buffer.takeLine());
    EXPECT_TRUE(buffer.append("\n"));
    EXPECT_EQ(buffer.takeLine(), QByteArray("xy"));
}

TEST(LineBuffer, RefusesALineLongerThanTheBound)
{
    const struct {
        const char* name;
        QList<QByteArray> chunks;
    } cases[] = {
        {"unfinished line", {"12345", "6789"}},
        {"finished line", {"ok\n123456789\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer buffer(8);
        bool accepted = true;
        // Append stands first in the condition so that it runs for the remaining chunks even after
        // one was refused.
        for (const QByteArray& chunk : c.chunks)
            accepted = buffer.append(chunk) && accepted;
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(buffer.overflowed());
        // After an overflow nothing is handed out, not even the complete "ok" that came before the
        // long line, and later input is refused too.
        EXPECT_FALSE(buffer.takeLine());
        EXPECT_FALSE(buffer.append("\n"));
    }
}

} // namespace
