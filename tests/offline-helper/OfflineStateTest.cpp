/*
 * Checks the record that tells a restarted helper when a cut ends: its JSON form, what decoding
 * refuses, and the folder and file that hold it. The deadline is stored as seconds since the start
 * of 2001 UTC, which is 978307200 s after the Unix epoch. Making the folder and writing return a
 * failure, so an empty result means success.
 */
#include "offline-helper/OfflineState.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace bw;
using namespace std::chrono_literals;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Drops the file type bits and keeps the permission bits, the special ones included.
    return info.st_mode & 07777;
}

TEST(OfflineState, EncodesTheDeadlineAsSecondsSinceTwoThousandOne)
{
    const OfflineState state{std::chrono::system_clock::time_point(978307200s + 90500ms)};
    EXPECT_EQ(state.encoded(), QByteArray(R"({"deadline":90.5})"));
    ASSERT_TRUE(OfflineState::decode(state.encoded()));
    EXPECT_EQ(OfflineState::decode(state.encoded())->deadline, state.deadline);
}

TEST(OfflineState, DecodesOnlyANumericDeadline)
{
    // A negative number is fine, being a time before 2001. 1e300 is a number too, but no clock
    // value can hold it, so it is refused like the malformed ones.
    const struct {
        const char* json;
        std::optional<double> secondsSinceReference;
    } cases[] = {
        {R"({"deadline":12.25})", 12.25},
        {R"({"other":true,"deadline":-3})", -3},
        {R"({"deadline":"12.25"})", std::nullopt},
        {R"({"deadline":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([12])", std::nullopt},
        {R"({"deadline":12)", std::nullopt},
        {R"({"deadline":1e300})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto state = OfflineState::decode(QByteArray(c.json));
        ASSERT_EQ(state.has_value(), c.secondsSinceReference.has_value());
        if (state) {
            const std::chrono::duration<double> since
                = state->deadline - std::chrono::system_clock::time_point(978307200s);
            EXPECT_DOUBLE_EQ(since.count(), *c.secondsSinceReference);
        }
    }
}

TEST(OfflineState, MakesTheFolderOpenToReadButKeepsAnExistingOne)
{
    QTemporaryDir root;
    const QString nested = root.filePath(QStringLiteral("var/lib/brellonwick"));
    // This mask would turn 0755 into 0700, so the check passes only if the mode is set regardless
    // of it. The mask belongs to the whole process and is put back before an assertion can leave
    // the test.
    const mode_t previous = ::umask(077);
    const auto failure = OfflineState::makeDirectory(nested);
    ::umask(previous);
    ASSERT_FALSE(failure) << qPrintable(failure->localizedDescription());
    EXPECT_EQ(modeOf(nested), mode_t(0755));

    ASSERT_EQ(::chmod(QFile::encodeName(nested).constData(), 0700), 0);
    EXPECT_FALSE(OfflineState::makeDirectory(nested));
    EXPECT_EQ(modeOf(nested), mode_t(0700));
}

TEST(OfflineState, ReportsAFolderThatCannotBeMade)
{
    QTemporaryDir root;
    const QString blocker = root.filePath(QStringLiteral("file"));
    // Leaves an empty file where a parent folder is needed, which stops even root from making the
    // folder.
    QFile(blocker).open(QIODevice::WriteOnly);
    EXPECT_TRUE(OfflineState::makeDirectory(blocker + QStringLiteral("/state")));
}

TEST(OfflineState, WritesReadsAndClearsTheRecord)
{
    QTemporaryDir folder;
    EXPECT_FALSE(OfflineState::read(folder.path()));
    OfflineState::clear(folder.path()); // nothing there: no failure

    const OfflineState state{std::chrono::system_clock::time_point(1797170400s)};
    ASSERT_FALSE(state.write(folder.path()));
    ASSERT_TRUE(OfflineState::read(folder.path()));
    EXPECT_EQ(OfflineState::read(folder.path())->deadline, state.deadline);
    OfflineState::clear(folder.path());
    // Looks for the file itself: clearing must delete it, not just leave something that no longer
    // reads as a record.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("offline-state.json"))));
}

} // namespace
