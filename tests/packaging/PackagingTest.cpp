// What we install, read by the desktop's own tools.
#include "support/RequiredTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Both folders come in as compile-time strings, so the tests do not have to search for the sources
// or the build.
const QString sourceDir = QStringLiteral(BW_SOURCE_DIR);
const QString buildDir = QStringLiteral(BW_BUILD_DIR);
const QString appId = QStringLiteral("com.osterlaine.brellonwick");

// An exitCode of -1 covers a tool that could not be started, ran too long or crashed. It matches
// none of the codes the tests expect, so such a run cannot pass for a normal one.
struct ToolResult {
    int exitCode = -1;
    QString output;
};

ToolResult runTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output is merged in, so that a tool's complaints appear in `output` and with it in the
    // failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started at all, for instance because it is not
    // installed; errorString() tells that from a time-out.
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    // After a crash exitCode() has no meaning, so the exit status is looked at first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// An install into a stage, as a package build makes it.
class StagedInstall : public testing::Test {
protected:
    // Runs before each test of this fixture, so every one has a fresh stage and may change or
    // delete files in it without disturbing the others.
    void SetUp() override
    {
        ASSERT_TRUE(stage.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the install prefix: with a stage of /tmp/s and a prefix of
        // /usr, programs land in /tmp/s/usr/bin.
        environment.insert(QStringLiteral("DESTDIR"), stage.path());
        const ToolResult install = runTool(QStringLiteral("cmake"),
                                           {QStringLiteral("--install"), buildDir},
                                           environment);
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        installOutput = install.output;
    }

    QString share() const { return stage.path() + QStringLiteral(BW_INSTALL_PREFIX "/share"); }

    // Paths are relative to the stage, /tmp/s/usr/bin/x becoming usr/bin/x, and sorted, because
    // the iterator promises no order. Hidden files are included; directories are not listed by
    // themselves.
    QStringList installedFiles() const
    {
        QStringList files;
        QDirIterator it(stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(stage.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QTemporaryDir stage;
    QString installOutput;
};

} // namespace

TEST(PackagingReaders, DesktopEntriesPassTheValidator)
{
    for (const QString& entry : {appId + QStringLiteral(".desktop"), appId + QStringLiteral(".preview.desktop")}) {
        const ToolResult result
            = runTool(QStringLiteral("desktop-file-validate"), {sourceDir + QStringLiteral("/packaging/desktop/") + entry});
        EXPECT_EQ(result.exitCode, 0) << entry.toStdString();
        // The validator also prints remarks on entries it accepts, so an exit code of 0 is not
        // enough: it has to stay silent.
        EXPECT_EQ(result.output.trimmed(), QString()) << result.output.toStdString();
    }
}

TEST(PackagingReaders, XmlFilesAreWellFormed)
{
    for (const QString& file : {QStringLiteral("/packaging/mime/") + appId + QStringLiteral(".xml"),
                                QStringLiteral("/packaging/icons/") + appId + QStringLiteral(".svg")}) {
        // --noout keeps xmllint from printing the parsed document, which leaves only its errors in
        // the output.
        const ToolResult result = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), sourceDir + file});
        EXPECT_EQ(result.exitCode, 0) << file.toStdString() << ": " << result.output.toStdString();
    }
}

TEST(PackagingReaders, PolkitPolicyIsValid)
{
    // Taken from the build folder, unlike the files above, which are read straight from the
    // sources.
    const QString policy = buildDir + QStringLiteral("/packaging/com.osterlaine.brellonwick.offline.setup.policy");
    QStringList checks{QStringLiteral("--noout")};
    const QString dtd = QStringLiteral("/usr/share/polkit-1/policyconfig-1.dtd");
    // The DTD is there only when polkit's files are installed. Without it the policy is still
    // checked for being well-formed.
    if (QFile::exists(dtd))
        checks << QStringLiteral("--dtdvalid") << dtd;
    const ToolResult result = runTool(QStringLiteral("xmllint"), checks << policy);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

// The calls tried are no word at all, an unknown word, a known word with something after it, and
// an option. Exit code 2 together with the usage text shows that the arguments were turned down,
// rather than that some later step failed.
TEST(PackagingReaders, SetUpScriptTakesOnlyItsThreeWords)
{
    const QString script = buildDir + QStringLiteral("/packaging/brellonwick-offline-setup");
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("stop")},
             QStringList{QStringLiteral("enable"), QStringLiteral("other.service")},
             QStringList{QStringLiteral("--now")}}) {
        const ToolResult result = runTool(QStringLiteral("/bin/sh"), QStringList{script} + arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.output.startsWith(QStringLiteral("usage:"))) << result.output.toStdString();
    }
}

// Setting up records the user pkexec names; removing forgets only that user, and switches the helper
// off once nobody is left.
TEST(PackagingReaders, SetUpScriptRecordsTheUsersItServes)
{
    BW_REQUIRE(::geteuid() == 0, "root (the record is made root-owned)");
    // A copy of its own, so that two runs of the suite at once never share the record.
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.path();
    QFile configured(QStringLiteral(BW_SETUP_UNDER_TEST "/brellonwick-offline-setup"));
    ASSERT_TRUE(configured.open(QIODevice::ReadOnly));
    QFile copy(folder + QStringLiteral("/brellonwick-offline-setup"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // The configured script holds the path of its folder in its text. Replacing it with the
    // scratch folder moves the record and the systemctl it calls there as well.
    copy.write(QString::fromUtf8(configured.readAll())
                   .replace(QStringLiteral(BW_SETUP_UNDER_TEST), folder)
                   .toUtf8());
    // Closing writes out what is still buffered, so that the shell reads the whole script.
    copy.close();
    const QString users = folder + QStringLiteral("/state/users");
    const QString log = folder + QStringLiteral("/systemctl.log");
    QFile systemctl(folder + QStringLiteral("/systemctl"));
    ASSERT_TRUE(systemctl.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A small script takes the place of systemctl and appends its first argument to the log, so
    // the services of the machine are left alone and the calls can be counted.
    systemctl.write("#!/bin/sh\necho \"$1\" >>'" + QFile::encodeName(log) + "'\n");
    systemctl.close();
    ASSERT_TRUE(systemctl.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An empty `uid` adds no PKEXEC_UID, as when the script is started without pkexec.
    const auto run = [&](const QString& word, const QString& uid) {
        QProcessEnvironment environment;
        if (!uid.isEmpty())
            environment.insert(QStringLiteral("PKEXEC_UID"), uid);
        return runTool(QStringLiteral("/bin/sh"), {folder + QStringLiteral("/brellonwick-offline-setup"), word}, environment);
    };
    // "(none)" keeps a missing file apart from an empty one: the record is expected to disappear
    // with its last user, not to be left behind empty.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    };

    // The steps build on each other, and the log keeps growing. Enabling 1001 again turns "1001,
    // 1002" into "1002, 1001": the user moves to the end and is not listed twice. Disabling 1001
    // then leaves 1002 and makes no call, while disabling 1002 removes the record and adds the one
    // "disable".
    const struct {
        QString word;
        QString uid;
        int exitCode;
        QString users;
        QString systemctlCalls;
    } steps[] = {
        {QStringLiteral("enable"), {}, 2, QStringLiteral("(none)"), QStringLiteral("(none)")},
        {QStringLiteral("enable"), QStringLiteral("1001"), 0, QStringLiteral("1001\n"), QStringLiteral("enable\n")},
        {QStringLiteral("enable"), QStringLiteral("1002"), 0, QStringLiteral("1001\n1002\n"), QStringLiteral("enable\nenable\n")},
        {QStringLiteral("enable"), QStringLiteral("1001"), 0, QStringLiteral("1002\n1001\n"), QStringLiteral("enable\nenable\nenable\n")},
        {QStringLiteral("disable"), QStringLiteral("1001"), 0, QStringLiteral("1002\n"), QStringLiteral("enable\nenable\nenable\n")},
        {QStringLiteral("disable"), QStringLiteral("1002"), 0, QStringLiteral("(none)"),
            QStringLiteral("enable\nenable\nenable\ndisable\n")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE((step.word + u' ' + step.uid).toStdString());
        const ToolResult result = run(step.word, step.uid);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.output.toStdString();
        EXPECT_EQ(read(users), step.users);
        EXPECT_EQ(read(log), step.systemctlCalls);
        if (QFile::exists(users)) {
            // PeerCheck admits users by such a list, so nobody but its owner may be able to add to
            // it.
            EXPECT_EQ(QFileInfo(users).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions{});
        }
    }
}

TEST_F(StagedInstall, SetUpScriptIsWritableByItsOwnerAlone)
{
    const QFileInfo script(stage.path() + QStringLiteral(BW_INSTALL_PREFIX "/libexec/brellonwick/brellonwick-offline-setup"));
    ASSERT_TRUE(script.exists());
    // Qt reports the rights of the current user next to those of the owner. They depend on who
    // runs the test, so they are masked out; what remains has to be exactly rwxr-xr-x.
    EXPECT_EQ(script.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// The lists have to be equal, so a file that is no longer installed fails the test just as a new
// one does: any change to the install needs its line in the manifest. Both sides are sorted, so
// the order of lines there does not matter.
TEST_F(StagedInstall, InstallsExactlyTheManifestAndLeavesTheCachesAlone)
{
    QFile manifest(sourceDir + QStringLiteral("/tests/packaging/install-manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QStringList expected = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    expected.sort();
    EXPECT_EQ(installedFiles(), expected);
    EXPECT_TRUE(installOutput.contains(QStringLiteral("Staged install: desktop caches not refreshed")));
}

TEST_F(StagedInstall, ThumbnailerEntryRunsTheInstalledProgramOnOurTypes)
{
    QFile entry(share() + QStringLiteral("/thumbnailers/brellonwick.thumbnailer"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // value(0) gives an empty string when the file has no lines, so an empty entry fails here
    // instead of reading past the end.
    EXPECT_EQ(lines.value(0), QStringLiteral("[Thumbnailer Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=brellonwick-thumbnailer -s %s %i %o")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=text/markdown;text/x-markdown;text/x-fountain;")));
    // The entry names the program without a folder, to be found through PATH, so it also has to be
    // installed in bin under this very name.
    const QString program = QStringLiteral("brellonwick-thumbnailer");
    EXPECT_TRUE(lines.contains(QStringLiteral("TryExec=") + program));
    EXPECT_TRUE(QFileInfo(stage.path() + QStringLiteral(BW_INSTALL_PREFIX "/bin/") + program).isExecutable());
}

// Videos and PDFs are decoded by a module the installed programs find beside themselves; without
// it a thumbnail shows them as it shows unreadable files, and is still made.
TEST_F(StagedInstall, ThumbnailerDrawsMediaStillsThroughTheInstalledModuleAndCopesWithoutIt)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The same document twice: beside the real media, and beside files of the same names that
    // hold no video and no PDF.
    const QString fixtures = sourceDir + QStringLiteral("/tests/fixtures/media-views/");
    const QByteArray text = "Clips\n\n![](solid.mp4)\n\n![](square.pdf)\n";
    for (const QString& folder : {QStringLiteral("real"), QStringLiteral("unreadable")}) {
        ASSERT_TRUE(QDir(files.path()).mkdir(folder));
        QFile document(files.filePath(folder + QStringLiteral("/media.md")));
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.write(text);
        for (const QString& name : {QStringLiteral("solid.mp4"), QStringLiteral("square.pdf")}) {
            const QString target = files.filePath(folder + u'/' + name);
            if (folder == QLatin1String("real")) {
                ASSERT_TRUE(QFile::copy(fixtures + name, target));
                continue;
            }
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Plain 'x' bytes: the files exist and can be opened, but nothing in them can be
            // decoded.
            file.write(QByteArray(4096, 'x'));
        }
    }
    const QString media = files.filePath(QStringLiteral("real/media.md"));
    const QString unreadable = files.filePath(QStringLiteral("unreadable/media.md"));
    const QString program = stage.path() + QStringLiteral(BW_INSTALL_PREFIX "/bin/brellonwick-thumbnailer");
    // Draws `input` to a PNG beside it. The old output is removed first, because media.md is drawn
    // twice and a leftover image from the first run would hide a second one that was never
    // written.
    const auto thumbnail = [&](const QString& input) {
        const QString output = input + QStringLiteral(".png");
        QFile::remove(output);
        const ToolResult result = runTool(program, {QStringLiteral("-s"), QStringLiteral("256"), input, output});
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return QImage(output);
    };

    // The picture to compare with: the module is still installed here, but it has nothing it can
    // decode.
    const QImage withoutStills = thumbnail(unreadable);
    ASSERT_FALSE(withoutStills.isNull());
    // A difference shows that the real files were decoded, since the text and the file names are
    // the same in both folders.
    EXPECT_NE(thumbnail(media), withoutStills);

    ASSERT_TRUE(QFile::remove(stage.path() + QStringLiteral(BW_INSTALL_PREFIX "/lib/brellonwick/brellonwick-media.so")));
    // Without the module the real media must look just like the unreadable ones, and thumbnail()
    // still expects an exit code of 0.
    EXPECT_EQ(thumbnail(media), withoutStills);
}

TEST_F(StagedInstall, IconSizesAreRenderedAtTheirSize)
{
    for (int size : {16, 48, 256}) {
        // Both %2 take the same number, so 48 gives the folder 48x48.
        const QString png = QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(share()).arg(size).arg(appId);
        QImageReader reader(png);
        // size() is read from the file before the picture is decoded, so a PNG put in the wrong
        // folder is noticed even if it can be drawn.
        EXPECT_EQ(reader.size(), QSize(size, size)) << png.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(size / 2, size / 2).alpha(), 255) << "the icon is drawn, not blank";
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "its corners are rounded off";
    }
}

TEST_F(StagedInstall, TheDesktopTypesOurDocumentsFromTheInstalledDefinitions)
{
    // The install leaves the caches alone, so the database has to be built from the installed XML
    // here before anything can be looked up in it.
    const ToolResult update = runTool(QStringLiteral("update-mime-database"), {share() + QStringLiteral("/mime")});
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();
    QTemporaryDir home;
    // An empty folder, so that types the user has defined for themselves cannot change the result.
    // Both variables are set before the first lookup.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // The system's own definitions stay readable: folders are typed by them.
    qputenv("XDG_DATA_DIRS", (share() + QStringLiteral(":/usr/share")).toUtf8());

    QMimeDatabase database;
    // Goes by the name alone; no such file has to exist.
    const QList<QMimeType> fountain = database.mimeTypesForFileName(QStringLiteral("Pilot.fountain"));
    ASSERT_FALSE(fountain.isEmpty());
    EXPECT_EQ(fountain.first().name(), QStringLiteral("text/x-fountain"));
    // As a kind of plain text, the document can also be opened by programs that only know
    // text/plain.
    EXPECT_TRUE(fountain.first().inherits(QStringLiteral("text/plain")));
    const QList<QMimeType> bundle = database.mimeTypesForFileName(QStringLiteral("Draft.textbundle"));
    ASSERT_FALSE(bundle.isEmpty());
    EXPECT_EQ(bundle.first().name(), QStringLiteral("application/x-textbundle"));

    // The same name as above, now on a real folder: a lookup by file sees the directory first and
    // does not go by the ending, so the bundle type is not what comes back.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Draft.textbundle")));
    EXPECT_EQ(database.mimeTypeForFile(home.filePath(QStringLiteral("Draft.textbundle"))).name(),
              QStringLiteral("inode/directory"));
}
