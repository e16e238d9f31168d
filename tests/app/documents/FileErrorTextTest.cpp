/*
 * Provokes real file-system errors in a temporary folder tree and checks the text a writer would
 * read about them. The attempts run in a child process under a file size limit and without root's
 * rights, and their text comes back as the message of an exception thrown there. The tests then
 * look in it for the document's name, its folder and the cause. The fixture sets the permission
 * bits before each test and gives the owner's bits back afterwards, since the temporary folder
 * could not be removed otherwise.
 */
#include "app/documents/FileErrorText.h"

#include "app/documents/DocumentReading.h"
#include "app/documents/DocumentWriter.h"
#include "app/startup/AlertText.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace bw;

namespace {

// Root passes every permission check; the child that meets the folder's bits runs as nobody.
void becomeNobody()
{
    // The group goes first: once setuid has given up root, setgid would be refused. Started by an
    // ordinary user, the child stays that user, so the cases must also fail for the owner of the
    // folders.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(3);
}

// The alert's lines below its first for a failed write or open, made where the failure happens:
// in a child that may write only so many bytes, as nobody.
QString failureText(off_t sizeLimit, const std::function<QString()>& attempt)
{
    const test::LimitedRun run = test::runUnderFileSizeLimit(sizeLimit, [&] {
        becomeNobody();
        // The exception is the way back to the parent, which does not see the child's memory. A
        // success is thrown too, as "written" or "read", and fails the comparisons in the tests.
        throw std::runtime_error(attempt().toStdString());
    });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(run.outcome, test::LimitedRun::Outcome::threw) << run.message.toStdString();
    return run.message;
}

// The text has 2000 letters, so a limit of 100 bytes stops the write partway, while with 1 << 30
// the path alone can make it fail.
QString writeFailure(const QString& path, off_t sizeLimit)
{
    return failureText(sizeLimit, [&] {
        MarkdownFile file(MarkdownDocument(QString(2000, QLatin1Char('x')), false));
        const auto error = DocumentWriter::perform({file, path, ContentType::textBundle, false, {}, {}});
        return error ? FileErrorText::notWritten(*error, path) : QStringLiteral("written");
    });
}

QString readFailure(const QString& path)
{
    // A limit of 1 << 30 bytes is far above these small files, so it plays no part in reading.
    return failureText(1 << 30, [&] {
        try {
            DocumentReading::read(path);
            return QStringLiteral("read");
        } catch (const FileError& error) {
            return error.message();
        }
    });
}

// The fixture bears the same name as FileErrorText in bw and hides it inside the tests, which must
// write bw::FileErrorText. The helpers above come before this declaration and still find the one
// in bw.
class FileErrorText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Nobody must reach the folders of the cases.
        QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) | QFile::ExeOther | QFile::ReadOther);
        QDir().mkpath(path("open"));
        // Without the write bit for others, the full disk and the overlong name would be reported
        // as a matter of permission.
        QFile::setPermissions(path("open"), QFile::permissions(path("open")) | QFile::WriteOther);
        QDir().mkpath(path("readOnly"));
        // The owner gets no write bit either, or an ordinary user running the tests could create
        // files here.
        QFile::setPermissions(
            path("readOnly"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // A folder no one may enter, with a file inside; as root the tests meet it as nobody.
        QDir().mkpath(path("closed"));
        // Made before the folder's bits are taken away, as an ordinary user could not create it
        // afterwards.
        QFile inside(path("closed/Inside.md"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.close();
        QFile::setPermissions(path("closed"), QFileDevice::Permissions());
        // The link points at itself, so following it never reaches a file. It serves as a folder
        // in the write test and as a document in the open test.
        ASSERT_TRUE(QFile::link(path("loop"), path("loop")));
    }
    void TearDown() override
    {
        // m_root removes its tree after this. An ordinary user can neither list "closed" nor
        // delete from "readOnly" until the owner's bits are back.
        for (const char* folder : {"readOnly", "closed"})
            QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString& name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
};

TEST_F(FileErrorText, AFailedWriteNamesTheDocumentItsFolderAndTheCause)
{
    // 250 letters and the 11 of ".textbundle" make 261 bytes, more than the 255 that Linux file
    // systems commonly allow for a name.
    const QString longName(250, QLatin1Char('n'));
    const struct {
        const char* what;
        QString path;
        off_t sizeLimit;
        // A failed write names the document without its extension; a failed open, tested further
        // down, names the whole file.
        QString name;
        const char* cause;
    } cases[] = {
        {"a read-only folder", path("readOnly/NewBundle.textbundle"), 1 << 30, "NewBundle", "The folder is read-only."},
        {"a full disk", path("open/NewBundle.textbundle"), 100, "NewBundle", "There is no space left"},
        {"a folder that may not be entered", path("closed/NewBundle.textbundle"), 1 << 30, "NewBundle",
            "Permission denied."},
        {"a name too long", path("open/" + longName + ".textbundle"), 1 << 30, longName, "The name is too long."},
        {"a loop of links", path("loop/NewBundle.textbundle"), 1 << 30, "NewBundle", "too many links"},
        {"a missing folder", path("missing/NewBundle.textbundle"), 1 << 30, "NewBundle", "was not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = writeFailure(c.path, c.sizeLimit);
        // absolutePath() works on the path alone and follows no links, so it also gives the folder
        // for the loop and the missing one.
        const QString folder = QFileInfo(c.path).absolutePath();
        EXPECT_TRUE(text.startsWith(QStringLiteral("“%1” could not be written in the folder “%2”.")
                                        .arg(AlertText::shown(c.name), AlertText::shown(folder))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.cause))) << text.toStdString();
        // The working files of a save have names ending in ".saving", as the MovedFiles tests
        // show; none may turn up in the text.
        EXPECT_FALSE(text.contains(QLatin1String("saving"))) << text.toStdString();
    }
    // Failed writes must leave nothing behind. Hidden entries count, since the working files'
    // names begin with a dot.
    EXPECT_TRUE(QDir(path("open")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A document the writer may not write is refused and left as it is, even where its folder would
// let a save move a new one in by renaming.
TEST_F(FileErrorText, AReadOnlyDocumentInAWritableFolderIsRefusedAndKept)
{
    struct Case {
        const char* name;
        ContentType type;
    };
    for (const Case& c :
        {Case{"Locked.md", ContentType::markdown}, Case{"Locked.textbundle", ContentType::textBundle}}) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("open/") + QLatin1String(c.name));
        const QString text = failureText(1 << 30, [&] {
            // Made by the writer who then meets it: root would pass the permission check.
            const QString kept = c.type == ContentType::markdown ? target : target + QStringLiteral("/text.markdown");
            if (c.type == ContentType::textBundle && !QDir().mkdir(target))
                return QStringLiteral("no bundle");
            QFile file(kept);
            if (!file.open(QIODevice::WriteOnly) || file.write("Kept.\n") != 6)
                return QStringLiteral("no file");
            file.close();
            // For the bundle the bits go on the folder and not on the text inside it.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            MarkdownFile replacement(MarkdownDocument(QStringLiteral("New words."), false));
            const auto error = DocumentWriter::perform({replacement, target, c.type, true, {}, {}});
            // Read back in the child before the error is turned into text, so a document that was
            // replaced gives "replaced" even if an error was reported as well.
            QFile after(kept);
            if (!after.open(QIODevice::ReadOnly) || after.readAll() != "Kept.\n")
                return QStringLiteral("replaced");
            return error ? bw::FileErrorText::notWritten(*error, target) : QStringLiteral("written");
        });
        EXPECT_TRUE(text.contains(QLatin1String("The file is read-only."))) << text.toStdString();
        // An ordinary user could not delete the text inside the bundle while its folder lacks the
        // write bit.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(FileErrorText, AFailedOpenNamesTheDocumentItsFolderAndTheCause)
{
    QFile unreadable(path("open/Secret.md"));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("secret");
    unreadable.close();
    // Neither the owner nor others may read it, so the open fails for an ordinary user as well as
    // for nobody.
    unreadable.setPermissions(QFile::WriteOwner);

    const struct {
        const char* what;
        QString path;
        const char* cause;
    } cases[] = {
        {"a file that may not be read", path("open/Secret.md"), "Permission denied."},
        {"a file in a folder that may not be entered", path("closed/Inside.md"), "Permission denied."},
        {"a loop of links", path("loop"), "too many links"},
        {"a missing file", path("open/Missing.md"), "was not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = readFailure(c.path).split(QLatin1Char('\n'));
        // One line says what failed, the next where and why. The assertion also guards lines[1],
        // which a lone "read" would not have.
        ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("The document “%1” could not be opened.").arg(QFileInfo(c.path).fileName()));
        EXPECT_TRUE(lines[1].startsWith(
            QStringLiteral("It is in the folder “%1”.").arg(AlertText::shown(QFileInfo(c.path).absolutePath()))))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QLatin1String(c.cause))) << lines[1].toStdString();
    }
}

} // namespace
