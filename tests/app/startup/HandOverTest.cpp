/*
 * Checks how a launch becomes one line of JSON for an application already running, and how that
 * line is read back. fromLaunch() gathers the files and tokens, toLine() writes them, and parse()
 * returns either a hand-over or the text of an error.
 */
#include "app/startup/HandOver.h"
#include "app/startup/LaunchArguments.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(HandOverTest, ALaunchTravelsAsOneLineWithAbsoluteFilesAndItsTokens)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-1"));
    const LaunchArguments arguments
        = LaunchArguments::parse({"brellonwick", "--new-document", "notes.md", "--", "-draft.md", "/abs/x.md"});
    const HandOver handOver = HandOver::fromLaunch(arguments, QStringLiteral("/home/w/texts"), environment);
    // The lone double dash ends the options, so "-draft.md" counts as a file. Relative names gain
    // the working folder, and "/abs/x.md" stays as it is.
    EXPECT_EQ(handOver.files, (QStringList{"/home/w/texts/notes.md", "/home/w/texts/-draft.md", "/abs/x.md"}));

    const QByteArray line = handOver.toLine();
    ASSERT_TRUE(line.endsWith('\n'));
    // The newline marks the end of the message, so none may stand inside it; parse() below gets
    // the line without it.
    EXPECT_EQ(line.count('\n'), 1);
    const HandOver::Parsed parsed = HandOver::parse(line.chopped(1));
    ASSERT_TRUE(parsed.handOver) << qPrintable(parsed.error);
    EXPECT_EQ(*parsed.handOver, handOver);
    EXPECT_TRUE(parsed.handOver->newDocument);
    EXPECT_EQ(parsed.handOver->activationToken, QStringLiteral("token-1"));
}

TEST(HandOverTest, RelativeFilesResolveAgainstTheSendersWorkingFolder)
{
    // The folder is joined on and the path tidied: "a/../b.md" under "/home/w" becomes
    // "/home/w/b.md".
    const HandOver::Parsed parsed = HandOver::parse(R"({"workingDirectory":"/home/w","files":["a/../b.md","/c.md",":notes.md"],)"
                                                    R"("newDocument":false,"startupId":"","activationToken":""})");
    ASSERT_TRUE(parsed.handOver) << qPrintable(parsed.error);
    // A name starting with ':' is a file like any other, not one of Qt's resources.
    EXPECT_EQ(parsed.handOver->absoluteFiles(), (QStringList{"/home/w/b.md", "/c.md", "/home/w/:notes.md"}));
}

TEST(HandOverTest, AnythingButTheExactShapeIsRefused)
{
    // In turn: no object, a cut-off object, a missing key, an extra key, values of the wrong type,
    // an empty file name, and folders or files that give no absolute path. A relative working
    // folder is refused even when the file is absolute.
    const char* const lines[] = {
        "",
        "[]",
        "{\"workingDirectory\":\"/w\",\"files\":[]",
        R"({"workingDirectory":"/w","files":[],"newDocument":false,"startupId":""})",
        R"({"workingDirectory":"/w","files":[],"newDocument":false,"startupId":"","activationToken":"","x":1})",
        R"({"workingDirectory":"/w","files":"a.md","newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":"/w","files":[1],"newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":"/w","files":[""],"newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":"/w","files":[],"newDocument":"yes","startupId":"","activationToken":""})",
        R"({"workingDirectory":"","files":["a.md"],"newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":"w","files":["/a.md"],"newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":":/w","files":["a.md"],"newDocument":false,"startupId":"","activationToken":""})",
        R"({"workingDirectory":"","files":[":/a.md"],"newDocument":false,"startupId":"","activationToken":""})",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const HandOver::Parsed parsed = HandOver::parse(line);
        EXPECT_FALSE(parsed.handOver);
        EXPECT_FALSE(parsed.error.isEmpty());
    }
    EXPECT_FALSE(HandOver::parse(QByteArray(HandOver::maximumLineBytes + 1, ' ')).handOver);
}

} // namespace
} // namespace bw
