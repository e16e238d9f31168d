/*
 * Checks the permission bits of what the settings store and the spell checker write to disk. Each
 * test points one of them at a path in a temporary home, saves something and reads the modes back.
 * Files must come out as 0600 and folders created on the way as 0700, while a folder that was
 * there before keeps its mode.
 */
#include "platform/HunspellChecker.h"
#include "platform/UserDefaults.h"

#include "support/ScopedUmask.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bw {
namespace {

// A home folder under the umask most desktops run with, which would leave new files readable to all.
struct PrivateFiles : ::testing::Test {
    // A mask of 022 clears only the write bits of group and others: a plain 0666 file becomes 0644
    // and a 0777 folder 0755.
    test::ScopedUmask umask{022};
    QTemporaryDir home;

    QString path(const char* relative) const { return home.filePath(QString::fromLatin1(relative)); }
    int mode(const char* relative) const { return test::permissionBits(QFile::encodeName(path(relative)).constData()); }
};

TEST_F(PrivateFiles, SettingsAreTheWritersAloneInAFolderMadeForThem)
{
    // The writer's own ~/.config keeps the mode it has.
    ASSERT_TRUE(QDir().mkdir(path("config")));
    // chmod is not subject to the umask, so the folder starts from a known mode whatever mkdir
    // gave it.
    ASSERT_EQ(::chmod(QFile::encodeName(path("config")).constData(), 0755), 0);
    // The standard store and the look suite beside it.
    for (const char* file : {"config/brellonwick/settings.json", "config/brellonwick/look.json"}) {
        SCOPED_TRACE(file);
        UserDefaults defaults(path(file));
        defaults.setString(QStringLiteral("/home/writer/Letters/Resignation.md"), QStringLiteral("recentDocument"));
        EXPECT_EQ(mode(file), 0600);
    }
    EXPECT_EQ(mode("config/brellonwick"), 0700);
    EXPECT_EQ(mode("config"), 0755);
}

TEST_F(PrivateFiles, ASettingsFileLeftReadableToAllIsTheWritersAloneAfterTheNextSave)
{
    ASSERT_TRUE(QDir().mkpath(path("config")));
    QFile earlier(path("config/settings.json"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("{}");
    earlier.close();
    // Confirms the starting point; if the file were already private, the last check would prove
    // nothing about the save.
    ASSERT_EQ(mode("config/settings.json"), 0644);

    UserDefaults defaults(path("config/settings.json"));
    defaults.setBool(true, QStringLiteral("usageShare"));
    EXPECT_EQ(mode("config/settings.json"), 0600);
}

TEST_F(PrivateFiles, LearnedWordsAreTheWritersAlone)
{
    HunspellChecker checker(
        HunspellChecker::Dictionary{QStringLiteral("test"), test::fixturePath(QStringLiteral("spelling/test.aff")),
            test::fixturePath(QStringLiteral("spelling/test.dic"))},
        path("data/brellonwick/learned-words.txt"));
    checker.learn(QStringLiteral("plugh"));
    EXPECT_EQ(mode("data/brellonwick/learned-words.txt"), 0600);
    EXPECT_EQ(mode("data/brellonwick"), 0700);
    // Both missing levels of the path are created, and the outer one must be as private as the
    // inner.
    EXPECT_EQ(mode("data"), 0700);
}

} // namespace
} // namespace bw
