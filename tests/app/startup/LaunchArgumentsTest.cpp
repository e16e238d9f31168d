/*
 * Checks how LaunchArguments splits a command line into options and files, and what the options
 * decide about recording, the welcome window and the first-launch offer. A table row gives the
 * arguments and the expected answers.
 */
#include "app/startup/LaunchArguments.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct LaunchCase {
    const char* name;
    QStringList arguments;
    QStringList files;
    bool newDocument;
    bool recording;
    // The answer of welcomeWindowInCharge() when passed false, and in the next field when passed
    // true. Without options it is simply the value passed.
    bool inChargeWithoutWelcomeSeen;
    bool inChargeWithWelcomeSeen;
    bool firstLaunchOffer;
};

TEST(LaunchArgumentsTest, OptionsBeforeALoneDoubleDashDecideRecordingWelcomeAndOffer)
{
    // Only the first lone double dash ends the options; a second one, and "--new-document" after
    // it, are files.
    const LaunchCase cases[] = {
        {"none", {}, {}, false, true, false, true, true},
        {"welcome window", {"-welcome-window"}, {}, false, false, true, true, false},
        {"any other option", {"-debugLaunch"}, {}, false, false, false, false, false},
        {"own new-document option", {"--new-document"}, {}, true, true, false, true, true},
        {"file after double dash", {"--", "-notes.md"}, {"-notes.md"}, false, true, false, true, true},
        {"files around options", {"a.md", "-welcome-window", "b.md"}, {"a.md", "b.md"}, false, false, true, true,
            false},
        {"double dash twice", {"--", "--", "--new-document"}, {"--", "--new-document"}, false, true, false, true,
            true},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchArguments parsed = LaunchArguments::parse(QStringList{"/usr/bin/brellonwick"} + c.arguments);
        EXPECT_EQ(parsed.files, c.files);
        EXPECT_EQ(parsed.newDocument, c.newDocument);
        EXPECT_EQ(parsed.startsUsageRecording(), c.recording);
        EXPECT_EQ(parsed.welcomeWindowInCharge(false), c.inChargeWithoutWelcomeSeen);
        EXPECT_EQ(parsed.welcomeWindowInCharge(true), c.inChargeWithWelcomeSeen);
        EXPECT_EQ(parsed.allowsFirstLaunchOffer(), c.firstLaunchOffer);
    }
}

TEST(LaunchArgumentsTest, TheProgramPathIsNeverExamined)
{
    // A program path that starts with a dash must not be taken for an option.
    const LaunchArguments parsed = LaunchArguments::parse({"-brellonwick"});
    EXPECT_TRUE(parsed.options.isEmpty());
    EXPECT_TRUE(parsed.files.isEmpty());
}

} // namespace
} // namespace bw
