/*
 * Tests FileWrapper against real files in temporary folders: a tree of files, folders and links is
 * read or built in memory, written to a path, and the result on disk is inspected. Members read
 * from disk fetch their bytes late, so several tests change or remove the originals between
 * reading and writing. Saves over something that exists must replace it as a whole, keep its
 * permissions and leave no extra entries beside it. Failed saves must leave the old contents as
 * they were.
 */
#include "platform/FileWrapper.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedUmask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace bw;

namespace {

// A file that cannot be opened gives the same empty bytes as an empty file, so the tests compare
// the result with non-empty contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, so the bytes can be read from disk straight after.
// A failed assertion leaves this helper but does not end the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the text stored in the link without following it, so links to missing targets work as
// well. readlink adds no terminator, hence the explicit length.
QByteArray linkDestination(const QString& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QByteArray("<not a link>") : QByteArray(buffer, length);
}

// Hidden entries are listed too, so a leftover temporary file whose name starts with a dot would
// make a comparison fail.
QStringList entries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(FileWrapper, ReadsFoldersInNameOrderAndFilesLazily)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("b.textbundle/assets"));
    const QString bundle = dir.filePath(QStringLiteral("b.textbundle"));
    writeFile(bundle + QStringLiteral("/text.md"), "one");
    writeFile(bundle + QStringLiteral("/assets/p.png"), "png");
    const FileWrapper wrapper = FileWrapper::read(bundle);
    ASSERT_TRUE(wrapper.isDirectory());
    QStringList names;
    for (const auto& [name, member] : wrapper.members())
        names << name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("assets"), QStringLiteral("text.md")}));
    // The folder was read while the file still held "one". Getting "two" shows that the bytes are
    // fetched when asked for.
    writeFile(bundle + QStringLiteral("/text.md"), "two");
    EXPECT_EQ(wrapper.members().at(QStringLiteral("text.md")).contents(), QByteArray("two"));
    // A missing path is reported by the read itself, not put off until the contents are wanted.
    EXPECT_THROW(FileWrapper::read(dir.filePath(QStringLiteral("missing"))), FileError);
}

TEST(FileWrapper, ReplacesAFileAtomicallyKeepingItsModeOwnerAndAttributes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.md"));
    const QByteArray name = QFile::encodeName(path);
    writeFile(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Not every file system accepts user attributes. Where setting one fails, the check further
    // down is skipped.
    const bool attributes = ::setxattr(name.constData(), "user.note", "kept", 4, 0) == 0;
    // Changing a file's owner needs root, so ownership is tested just in that case.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    }

    FileWrapper::regularFile("new").write(path);
    EXPECT_EQ(readAll(path), QByteArray("new"));
    // Qt reports the current user's own access in separate bits beside the owner, group and other
    // bits. These depend on who runs the test and are masked out.
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(path) & ~userBits, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.md")});
    if (attributes) {
        // The zeroed buffer is longer than the four bytes stored, which gives the value the
        // terminator that the string comparison needs.
        char value[16] = {};
        EXPECT_EQ(::getxattr(name.constData(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    if (root) {
        struct stat status { };
        ASSERT_EQ(::stat(name.constData(), &status), 0);
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
}

TEST(FileWrapper, AFolderSavedOverAnotherKeepsTheModesOfWhatItReplaces)
{
    // With this mask a new file gets 0666 less 022, which is 0644, whatever the environment of the
    // test run.
    const test::ScopedUmask umask(022);
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("private.textbundle"));
    QDir().mkpath(bundle + QStringLiteral("/Notes"));
    writeFile(bundle + QStringLiteral("/text.md"), "old");
    writeFile(bundle + QStringLiteral("/Notes/idea.txt"), "idea");
    const auto mode = [&](const char* inside) {
        return test::permissionBits(QFile::encodeName(bundle + QString::fromUtf8(inside)).constData());
    };
    // The empty name stands for the bundle itself. These modes are tighter than the 0755 and 0644
    // that new entries would get, so finding them after the save means they were carried over.
    for (const auto& [inside, bits] : {std::pair{"", 0700}, {"/Notes", 0700}, {"/text.md", 0600}})
        ::chmod(QFile::encodeName(bundle + QString::fromUtf8(inside)).constData(), bits);

    // Starts from the members on disk, so Notes goes through the save unchanged while text.md is
    // replaced and info.json is added.
    FileWrapper::Members members = FileWrapper::read(bundle).members();
    members[QStringLiteral("text.md")] = FileWrapper::regularFile("new");
    members[QStringLiteral("info.json")] = FileWrapper::regularFile("{}");
    FileWrapper::directory(members).write(bundle);

    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.md")), QByteArray("new"));
    EXPECT_EQ(mode(""), 0700);
    EXPECT_EQ(mode("/Notes"), 0700);
    EXPECT_EQ(mode("/text.md"), 0600);
    // Nothing of this name was there before, so it has the ordinary mode for a new file.
    EXPECT_EQ(mode("/info.json"), 0644);
}

TEST(FileWrapper, SavingAFolderOverAnOldOneSwapsItIn)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("d"));
    QDir().mkpath(bundle);
    writeFile(bundle + QStringLiteral("/gone.txt"), "x");
    FileWrapper::directory({{QStringLiteral("new.txt"), FileWrapper::regularFile("n")}}).write(bundle);
    // The old folder's contents are not merged with the new: a file missing from the wrapper is
    // gone after the save.
    EXPECT_EQ(entries(bundle), QStringList{QStringLiteral("new.txt")});
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("d")});
}

TEST(FileWrapper, AFailureMidwayLeavesTheOldFolderIntact)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("doc.textbundle"));
    QDir().mkpath(bundle);
    writeFile(bundle + QStringLiteral("/text.markdown"), "precious");
    writeFile(dir.filePath(QStringLiteral("big.mov")), "movie");

    // The second member's original disappears before the save reaches it.
    FileWrapper lazy = FileWrapper::read(dir.filePath(QStringLiteral("big.mov")));
    // Reading has already succeeded, so the loss comes to light when the save asks for the bytes.
    // By then a.txt, which sorts first, has been dealt with, and the failure falls in the middle.
    QFile::remove(dir.filePath(QStringLiteral("big.mov")));
    const FileWrapper updated = FileWrapper::directory(
        {{QStringLiteral("a.txt"), FileWrapper::regularFile("a")}, {QStringLiteral("b.mov"), lazy}});
    EXPECT_THROW(updated.write(bundle), FileError);
    // The member that could be written must not show up in the old folder, and the next checks
    // rule out a half-written folder beside it.
    EXPECT_EQ(entries(bundle), QStringList{QStringLiteral("text.markdown")});
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("precious"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.textbundle")});
}

TEST(FileWrapper, RefusesMemberNamesThatLeaveTheFolder)
{
    QTemporaryDir dir;
    // The parent, the folder itself, a path with a separator and an empty name: none of them names
    // a direct member.
    for (const char* name : {"..", ".", "a/b", ""}) {
        const FileWrapper bad = FileWrapper::directory({{QString::fromLatin1(name), FileWrapper::regularFile("x")}});
        EXPECT_THROW(bad.write(dir.filePath(QStringLiteral("out"))), FileError) << name;
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(FileWrapper, LinksAmongMembersAreKeptAsLinks)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    QDir().mkpath(folder);
    writeFile(dir.filePath(QStringLiteral("outside.txt")), "outside");
    // A file, a folder, a target that does not exist and the root folder. Following the second or
    // the last would pull in far more than the folder being read.
    const QByteArray destinations[] = {"../outside.txt", "..", "nowhere/at all", "/"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(QFile::link(QFile::decodeName(destinations[i]), folder + QStringLiteral("/l%1").arg(i)));

    const FileWrapper wrapper = FileWrapper::read(folder);
    ASSERT_EQ(wrapper.members().size(), 4u);
    for (const auto& [name, member] : wrapper.members()) {
        EXPECT_TRUE(member.isSymbolicLink()) << name.toStdString();
        // Asking a link for its contents gives nothing, even where the target is a readable file,
        // and does not throw for a missing one.
        EXPECT_TRUE(member.contents().isEmpty()) << name.toStdString();
    }
    const QString copy = dir.filePath(QStringLiteral("copy"));
    wrapper.write(copy);
    // Compares the stored text, so a relative destination must not be turned into an absolute one
    // on the way.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(linkDestination(copy + QStringLiteral("/l%1").arg(i)), destinations[i]) << i;
}

TEST(FileWrapper, SavingThroughALinkReplacesWhatItPointsTo)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("real.md")), "old");
    QDir().mkpath(dir.filePath(QStringLiteral("real.textbundle")));
    // The destinations are relative to the folder that holds the links, and must still read the
    // same after both saves.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.md"), dir.filePath(QStringLiteral("link.md"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("real.textbundle"), dir.filePath(QStringLiteral("link.textbundle"))));
    FileWrapper::regularFile("new").write(dir.filePath(QStringLiteral("link.md")));
    FileWrapper::directory({{QStringLiteral("text.md"), FileWrapper::regularFile("t")}})
        .write(dir.filePath(QStringLiteral("link.textbundle")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("real.md"))), QByteArray("new"));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("real.textbundle/text.md"))), QByteArray("t"));
    EXPECT_EQ(linkDestination(dir.filePath(QStringLiteral("link.md"))), QByteArray("real.md"));
    EXPECT_EQ(linkDestination(dir.filePath(QStringLiteral("link.textbundle"))), QByteArray("real.textbundle"));
}

TEST(FileWrapper, AFileSavedAtALinkToAFolderReplacesTheLinkAndLeavesTheFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    writeFile(dir.filePath(QStringLiteral("folder/kept.txt")), "kept");
    ASSERT_TRUE(QFile::link(QStringLiteral("folder"), dir.filePath(QStringLiteral("link.md"))));
    // Here the link leads to a folder while a single file is being saved. Unlike a link to a file,
    // it is not written through: the link itself gives way to the new file.
    FileWrapper::regularFile("new").write(dir.filePath(QStringLiteral("link.md")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("folder/kept.txt"))), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("link.md"))).isSymLink());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("link.md"))), QByteArray("new"));
}

TEST(FileWrapper, AFolderKeepsGivingItsMembersAfterItIsRenamedAndNamesThoseThatAreGone)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("ren.textbundle"));
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    writeFile(bundle + QStringLiteral("/info.json"), "{}");
    writeFile(bundle + QStringLiteral("/assets/pic.png"), "picture");
    writeFile(bundle + QStringLiteral("/assets/gone.png"), "gone");
    FileWrapper wrapper = FileWrapper::read(bundle);
    // The limit is in bytes and includes files of exactly that size: info.json has two and is
    // held, while pic.png with seven and gone.png with four stay on disk.
    wrapper.keepInMemory(2);

    const QString renamed = dir.filePath(QStringLiteral("renamed.textbundle"));
    // The path that was read no longer exists after this, yet pic.png must still be found through
    // the wrapper.
    ASSERT_TRUE(QDir().rename(bundle, renamed));
    QFile::remove(renamed + QStringLiteral("/assets/gone.png"));
    QStringList leftOut;
    const QString copy = dir.filePath(QStringLiteral("copy.textbundle"));
    // Members that cannot be read are dropped from the returned tree and listed by their path
    // inside the folder, so the rest can be saved without an error.
    wrapper.readablePart(leftOut).write(copy);

    EXPECT_EQ(leftOut, QStringList{QStringLiteral("assets/gone.png")});
    EXPECT_EQ(readAll(copy + QStringLiteral("/assets/pic.png")), QByteArray("picture"));
    EXPECT_EQ(readAll(copy + QStringLiteral("/info.json")), QByteArray("{}"));

    // Small members were read at once; larger ones still need the folder.
    QDir(renamed).removeRecursively();
    leftOut.clear();
    const FileWrapper part = wrapper.readablePart(leftOut);
    // With the folder deleted, pic.png joins the missing names, while info.json still comes from
    // memory.
    EXPECT_EQ(leftOut, (QStringList{QStringLiteral("assets/gone.png"), QStringLiteral("assets/pic.png")}));
    EXPECT_EQ(part.members().at(QStringLiteral("info.json")).contents(), QByteArray("{}"));
}

TEST(FileWrapper, AMemberTheWriterMayNotReadStopsTheSaveAndStaysInTheFolder)
{
    // Root reads everything: the save runs in a child that is nobody, beside files it may not read.
    const struct {
        const char* closed;
        // What must still exist afterwards. For the closed folder this is a file inside it, since
        // finding the folder alone would not show that its contents survived.
        const char* kept;
    } cases[] = {{"assets/secret.png", "assets/secret.png"}, {"Notes", "Notes/idea.txt"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString bundle = dir.filePath(QStringLiteral("closed.textbundle"));
        QDir().mkpath(bundle + QStringLiteral("/assets"));
        QDir().mkpath(bundle + QStringLiteral("/Notes"));
        writeFile(bundle + QStringLiteral("/text.md"), "words");
        writeFile(bundle + QStringLiteral("/assets/secret.png"), "picture");
        writeFile(bundle + QStringLiteral("/Notes/idea.txt"), "idea");
        // Opens every folder to everyone, because the child may run as another user. The closed
        // member is then the one thing that can stop the save, rather than a folder it cannot
        // enter or write to.
        for (const QString& folder :
            {dir.path(), bundle, bundle + QStringLiteral("/assets"), bundle + QStringLiteral("/Notes")})
            ::chmod(QFile::encodeName(folder).constData(), 0777);
        const QString closed = bundle + u'/' + QString::fromUtf8(c.closed);
        ::chmod(QFile::encodeName(closed).constData(), 0);

        // One gibibyte is far beyond these few bytes, so the size limit plays no part; the call is
        // used for its child process.
        const test::LimitedRun run = test::runUnderFileSizeLimit(1 << 30, [&] {
            // The group has to change first: once the user is no longer root, the process may not
            // change its group. A run that was not root to begin with stays as it is.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            FileWrapper wrapper = FileWrapper::read(bundle);
            QStringList leftOut;
            try {
                wrapper.readablePart(leftOut).write(bundle);
            } catch (const FileError& error) {
                // Passes the error's text on as a standard exception, so that the parent can look
                // for the member's name in the message.
                throw std::runtime_error(error.message().toStdString());
            }
        });
        ::chmod(QFile::encodeName(closed).constData(), 0755);
        // Access was restored just before, as a user other than root could not look inside Notes
        // to find the kept file.
        EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw) << c.closed << ": " << run.message.toStdString();
        EXPECT_TRUE(run.message.contains(QString::fromUtf8(c.closed))) << run.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(bundle + u'/' + QString::fromUtf8(c.kept))) << c.closed;
    }
}

TEST(FileWrapper, UnchangedFilesAreSharedWithTheFolderTheyReplaceAndCopiedAnywhereElse)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("doc.textbundle"));
    QDir().mkpath(bundle + QStringLiteral("/assets"));
    writeFile(bundle + QStringLiteral("/text.markdown"), "old");
    writeFile(bundle + QStringLiteral("/assets/pic.png"), "picture");
    // Two paths with the same inode on one file system are the same file, which tells a shared
    // file from a copy with equal bytes. A failed lookup gives 0.
    const auto inode = [](const QString& path) {
        struct stat status { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const ino_t original = inode(bundle + QStringLiteral("/assets/pic.png"));

    FileWrapper::Members members = FileWrapper::read(bundle).members();
    members[QStringLiteral("text.markdown")] = FileWrapper::regularFile("new");
    const FileWrapper updated = FileWrapper::directory(members);
    const QString elsewhere = dir.filePath(QStringLiteral("other.textbundle"));
    // Saved elsewhere first, while the folder the members were read from is still in place; the
    // second save then replaces that very folder.
    updated.write(elsewhere);
    updated.write(bundle);

    EXPECT_EQ(inode(bundle + QStringLiteral("/assets/pic.png")), original);
    // A copy has an inode of its own, so changing it later cannot alter the original. A missing
    // file would pass this check as well, which is why the bytes are compared next.
    EXPECT_NE(inode(elsewhere + QStringLiteral("/assets/pic.png")), original);
    EXPECT_EQ(readAll(elsewhere + QStringLiteral("/assets/pic.png")), QByteArray("picture"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("doc.textbundle"), QStringLiteral("other.textbundle")}));
}

TEST(FileWrapper, ALongestFileNameIsSavedInPlace)
{
    QTemporaryDir dir;
    // 252 letters and ".md" make 255 bytes, the usual limit for one name on Linux; 244 and
    // ".textbundle" below make 255 too. A temporary name formed by adding to either would be too
    // long to create.
    const QString name = QString(252, QLatin1Char('L')) + QStringLiteral(".md");
    const QString path = dir.filePath(name);
    writeFile(path, "old");
    FileWrapper::regularFile("new").write(path);
    const QString bundle = dir.filePath(QString(244, QLatin1Char('B')) + QStringLiteral(".textbundle"));
    FileWrapper::directory({{QStringLiteral("text.markdown"), FileWrapper::regularFile("text")}}).write(bundle);
    // The first save creates the folder and this one replaces it, so both ways of writing meet the
    // longest name.
    FileWrapper::directory({{QStringLiteral("text.markdown"), FileWrapper::regularFile("again")}}).write(bundle);

    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.markdown")), QByteArray("again"));
    // Just the file and the bundle remain, with no temporary entries under other names.
    EXPECT_EQ(entries(dir.path()).size(), 2);
}
