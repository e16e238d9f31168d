/*
 * Runs the thumbnailer as a separate process, the way a file manager would, and judges it by exit
 * code, error text and the PNG it writes. The fixture lays out documents in a temporary folder,
 * run() gives the program a small environment of its own, and start() launches it and turns the
 * outcome into a ProcessResult. Pages are mostly compared with each other instead of with stored
 * pictures, so the tests do not depend on exact glyph shapes. Two equal images prove something
 * only once the runs behind them are known to have succeeded.
 */
#include "platform/UserDefaults.h"
#include "settings/LookSettings.h"
#include "support/RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace bw {
namespace {

// The build passes this in as a string literal; QStringLiteral would not compile with anything
// else.
const QString thumbnailer = QStringLiteral(BW_THUMBNAILER);

// An exit code of -1 stands for a process that crashed, timed out or never started. A program's
// own exit code on Unix lies between 0 and 255, so the two cannot be confused.
struct ProcessResult {
    int exitCode = -1;
    QString errors;
};

// The files the file manager hands over, made fresh for each test.
class ThumbnailerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(configHome());
        // The same few bytes are stored under several names, so a difference between two pages can
        // only come from the name or the container.
        const QByteArray markdown = "# Chapter\n\nIt was a *dark* night.\n\n- one\n- two\n";
        const QByteArray fountain = "INT. KITCHEN - NIGHT\n\nANNA\nWhere were you?\n\nShe sits.\n";
        write(QStringLiteral("notes.md"), markdown);
        write(QStringLiteral("notes.markdown"), markdown);
        write(QStringLiteral("script.fountain"), fountain);
        // Screenplay text under a Markdown extension; the page is later expected to differ from
        // that of script.fountain.
        write(QStringLiteral("script.md"), fountain);
        write(QStringLiteral("LOUD.FOUNTAIN"), fountain);
        // The text file inside the bundle has an upper-case name, so finding it must not depend on
        // case.
        write(QStringLiteral("story.textbundle/TEXT.MD"), markdown);
        write(QStringLiteral("story.textbundle/info.json"), "{}");
        // A bundle with its info file and an assets folder but no text to draw, for the failure
        // test.
        write(QStringLiteral("empty.textbundle/info.json"), "{}");
        QDir().mkpath(path(QStringLiteral("empty.textbundle/assets")));
        // Single-byte Windows text: e9, e8, 93 and 94 are not valid UTF-8 in these places. A hex
        // escape takes in every hex digit that follows, so the letter after each one matters when
        // this string is edited.
        write(QStringLiteral("windows.md"), "Caf\xe9 cr\xe8me \x93quoted\x94\n");
        // Nobody writes to this FIFO, so a program that simply opened it for reading would block
        // until the time limit in start().
        mkfifo(QFile::encodeName(path(QStringLiteral("pipe.md"))).constData(), 0600);
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    QString configHome() const { return path(QStringLiteral("config")); }

    // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not
    // the calling test.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Replaces the whole settings file that the program finds through XDG_CONFIG_HOME. Old keys
    // are removed first, so share({}) after a call with appTheme leaves no theme behind.
    void share(const QVariantMap& values) const
    {
        UserDefaults suite(configHome() + QStringLiteral("/brellonwick/") + LookSettings::suiteName + QStringLiteral(".json"));
        for (const QString& key : suite.keys())
            suite.removeObjectForKey(key);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            suite.setValue(it.value(), it.key());
    }

    // A run with the test's own settings folder and a light desktop.
    ProcessResult run(const QString& input, const QString& output, const QString& size = QStringLiteral("256")) const
    {
        // Built from nothing instead of from the system environment, so the child sees just these
        // two variables and no desktop or theme settings of the person running the tests.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        return start(thumbnailer, {QStringLiteral("-s"), size, path(input), path(output)}, environment);
    }

    // Takes the complete environment from the caller, which lets tests launch the program through
    // env or bwrap, or without the settings folder that run() supplies.
    static ProcessResult start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // A hang (a FIFO read, a bus that never answers) fails here instead of stalling the suite.
        if (!process.waitForFinished(30000)) {
            // The second wait lets the killed child end before the QProcess goes out of scope.
            process.kill();
            process.waitForFinished();
            return {-1, QStringLiteral("did not finish")};
        }
        // exitCode() means something only after a normal exit, so a crash is reported as -1
        // instead.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
    }

    // A file that is absent or is no PNG gives a null image, and two null images compare equal.
    // Check the exit code or the size before comparing pages.
    QImage image(const QString& name) const { return QImage(path(name), "PNG"); }

    QTemporaryDir folder;
};

TEST_F(ThumbnailerProgram, DrawsEveryKindOfDocumentAsA256PixelPage)
{
    for (const QString& input : {QStringLiteral("notes.md"), QStringLiteral("notes.markdown"),
             QStringLiteral("script.fountain"), QStringLiteral("LOUD.FOUNTAIN"), QStringLiteral("story.textbundle"),
             QStringLiteral("windows.md")}) {
        const QString output = input + QStringLiteral(".png");
        const ProcessResult result = run(input, output);
        EXPECT_EQ(result.exitCode, 0) << input.toStdString() << ": " << result.errors.toStdString();
        const QImage page = image(output);
        // The requested 256 is the height of the page and the width follows from its proportions.
        // A null image has size 0 × 0 and fails here, which gives the comparisons below their
        // meaning.
        EXPECT_EQ(page.size(), QSize(197, 256)) << input.toStdString();
    }
    EXPECT_EQ(image(QStringLiteral("notes.md.png")), image(QStringLiteral("story.textbundle.png")));
    // A screenplay is set in its own faces, whatever the case of its extension.
    EXPECT_EQ(image(QStringLiteral("script.fountain.png")), image(QStringLiteral("LOUD.FOUNTAIN.png")));
    // The same bytes as script.fountain, so the extension alone must lead to a different page.
    ASSERT_EQ(run(QStringLiteral("script.md"), QStringLiteral("script.md.png")).exitCode, 0);
    EXPECT_NE(image(QStringLiteral("script.fountain.png")), image(QStringLiteral("script.md.png")));
}

TEST_F(ThumbnailerProgram, LargeSizesAreDrawnAtTheirSize)
{
    ASSERT_EQ(run(QStringLiteral("notes.md"), QStringLiteral("big.png"), QStringLiteral("1024")).exitCode, 0);
    EXPECT_EQ(image(QStringLiteral("big.png")).height(), 1024);
}

TEST_F(ThumbnailerProgram, FailuresExitWithOneLineAndNoFile)
{
    // Creating and removing the output first shows that the folder can be written to, so its
    // absence later is the program's doing.
    write(QStringLiteral("nothing.png"), QByteArray());
    QFile::remove(path(QStringLiteral("nothing.png")));
    struct Case {
        QString input;
        QString size;
    };
    // In order: a bundle without text, a path with no file, a FIFO, a size of zero and a size that
    // is no number.
    const std::vector<Case> cases{
        {QStringLiteral("empty.textbundle"), QStringLiteral("256")},
        {QStringLiteral("missing.md"), QStringLiteral("256")},
        {QStringLiteral("pipe.md"), QStringLiteral("256")},
        {QStringLiteral("notes.md"), QStringLiteral("0")},
        {QStringLiteral("notes.md"), QStringLiteral("huge")},
    };
    for (const Case& c : cases) {
        const ProcessResult result = run(c.input, QStringLiteral("nothing.png"), c.size);
        EXPECT_NE(result.exitCode, 0) << c.input.toStdString();
        // -1 comes from start(), not from the program, so this tells an orderly refusal from a
        // crash or a hang.
        EXPECT_NE(result.exitCode, -1) << c.input.toStdString() << " crashed or hung";
        // Trimming drops the final line break, so no break left means at most one line; the next
        // check rules out an empty message.
        EXPECT_EQ(result.errors.trimmed().count(u'\n'), 0) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.trimmed().isEmpty()) << c.input.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nothing.png")))) << c.input.toStdString();
        // The pattern also catches a half-written file with a suffix, such as nothing.png.tmp.
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("nothing*")}, QDir::Files | QDir::Hidden).size(), 0);
    }
}

TEST_F(ThumbnailerProgram, RunsWithoutAnyEnvironmentToTheSameResult)
{
    ASSERT_EQ(run(QStringLiteral("notes.md"), QStringLiteral("plain.png")).exitCode, 0);
    // env itself is found through the system environment, and its -i then starts the thumbnailer
    // with no variables at all, not even HOME.
    const ProcessResult bare = start(QStringLiteral("env"),
        {QStringLiteral("-i"), thumbnailer, QStringLiteral("-s"), QStringLiteral("256"), path(QStringLiteral("notes.md")),
            path(QStringLiteral("bare.png"))},
        QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(bare.exitCode, 0) << bare.errors.toStdString();
    EXPECT_EQ(image(QStringLiteral("bare.png")), image(QStringLiteral("plain.png")));
}

// The file manager may run it with no runtime folder; it leaves nothing behind in the temporary one.
TEST_F(ThumbnailerProgram, LeavesNoRuntimeFolderBehind)
{
    const QString temporary = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // XDG_RUNTIME_DIR is left out on purpose: Qt then falls back to a runtime folder inside the
    // temporary one, here an empty folder of the test's own.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    const ProcessResult result = start(thumbnailer,
        {QStringLiteral("-s"), QStringLiteral("64"), path(QStringLiteral("notes.md")), path(QStringLiteral("t.png"))},
        environment);
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Hidden and System make dot files, sockets and FIFOs count as leftovers too.
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

// A bundle whose text is a link to a file elsewhere is refused, as the application refuses it.
TEST_F(ThumbnailerProgram, RefusesABundleWhoseTextIsALinkOut)
{
    write(QStringLiteral("private.md"), "# Private\n");
    write(QStringLiteral("linked.textbundle/info.json"), "{}");
    // The link is the bundle's only text, and its target lies beside the bundle, not inside it.
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("private.md"))).constData(),
                  QFile::encodeName(path(QStringLiteral("linked.textbundle/text.markdown"))).constData()),
        0);
    const ProcessResult result = run(QStringLiteral("linked.textbundle"), QStringLiteral("linked.png"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.errors.trimmed().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("linked.png"))));
}

// Finding bwrap is not enough, since a system may forbid the namespaces it needs. A trivial
// command is therefore run with everything unshared, and a program that cannot be started also
// ends in false.
bool bubblewrapWorks()
{
    QProcess probe;
    probe.start(QStringLiteral("bwrap"),
        {QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("--unshare-all"),
            QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

TEST_F(ThumbnailerProgram, RunsInADesktopLikeSandboxToTheSameResult)
{
    BW_REQUIRE(bubblewrapWorks(), "bwrap (a working sandbox)");
    ASSERT_EQ(run(QStringLiteral("notes.md"), QStringLiteral("plain.png")).exitCode, 0);
    // The one host folder the sandbox may write to; the page is read back from it afterwards.
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString input = path(QStringLiteral("notes.md"));
    const QString build = QStringLiteral(BW_BUILD_DIR);
    // The private /tmp comes first: the binds below may lie inside it.
    QStringList arguments{QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"), QStringLiteral("--clearenv"),
        QStringLiteral("--tmpfs"), QStringLiteral("/tmp"), QStringLiteral("--ro-bind"), QStringLiteral("/usr"), QStringLiteral("/usr"), QStringLiteral("--ro-bind"),
        QStringLiteral("/etc/fonts"), QStringLiteral("/etc/fonts"), QStringLiteral("--ro-bind"), build, build,
        QStringLiteral("--ro-bind"), input, input, QStringLiteral("--bind"), out, out, QStringLiteral("--proc"),
        QStringLiteral("/proc"), QStringLiteral("--dev"), QStringLiteral("/dev")};
    // The sandbox starts with an empty root. Where /lib64 is a link to usr/lib64, as on systems
    // with a merged /usr, the link has to be made again or the dynamic loader is not found.
    for (const char* link : {"lib", "lib64", "bin", "sbin"})
        if (QFileInfo(QStringLiteral("/") + QLatin1String(link)).isSymLink())
            arguments << QStringLiteral("--symlink") << QStringLiteral("usr/") + QLatin1String(link)
                      << QStringLiteral("/") + QLatin1String(link);
    // bwrap takes the first argument that is not an option as the command, so these must come
    // last.
    arguments << thumbnailer << QStringLiteral("-s") << QStringLiteral("256") << input << out + QStringLiteral("/page.png");
    const ProcessResult sandboxed = start(QStringLiteral("bwrap"), arguments, QProcessEnvironment());
    ASSERT_EQ(sandboxed.exitCode, 0) << sandboxed.errors.toStdString();
    EXPECT_EQ(QImage(out + QStringLiteral("/page.png"), "PNG"), image(QStringLiteral("plain.png")));
}

TEST_F(ThumbnailerProgram, FollowsTheSharedThemeAndItsDefaults)
{
    share({{QStringLiteral("appTheme"), QStringLiteral("dark")}});
    ASSERT_EQ(run(QStringLiteral("notes.md"), QStringLiteral("dark.png")).exitCode, 0);
    // The point (5, 250) lies in the bottom left margin of the 197 × 256 page, where the
    // background shows. Lightness runs from 0 to 255.
    EXPECT_LT(image(QStringLiteral("dark.png")).pixelColor(5, 250).lightness(), 80);

    // With the theme key gone the program has to fall back to its light default.
    share({});
    ASSERT_EQ(run(QStringLiteral("notes.md"), QStringLiteral("light.png")).exitCode, 0);
    EXPECT_GT(image(QStringLiteral("light.png")).pixelColor(5, 250).lightness(), 200);
}

} // namespace
} // namespace bw
