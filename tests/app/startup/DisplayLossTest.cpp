/*
 * Checks that a lost X server leads to a rescue of the writer's words, first in the message
 * handling alone and then in the whole application. The first test sends messages through a
 * DisplayLoss and counts the rescues. The second runs a shell script under Xvfb that types into
 * two documents and kills the server, and then compares the drafts folder and the titled file with
 * what was typed. The script reports through its output and exit code, the application through its
 * own error file.
 */
#include "app/startup/DisplayLoss.h"

#include "document/files/MarkdownFile.h"
#include "support/RequiredTools.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw;

namespace {

TEST(DisplayLoss, TheBrokenConnectionRunsTheRescueOnceAndPassesEveryMessageOn)
{
    // Static because Qt takes a message handler as a plain function pointer, so the lambda can
    // capture nothing. It is cleared because a repeated run in the same process would find the old
    // messages.
    static QStringList passedOn;
    passedOn.clear();
    const QtMessageHandler outer = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { passedOn << message; });
    int rescues = 0;
    {
        // The recording handler has to be installed before this, since DisplayLoss passes messages
        // on to the one it finds. The end of the block removes it again.
        DisplayLoss loss([&rescues] { ++rescues; });
        qWarning("An ordinary warning");
        EXPECT_EQ(rescues, 0);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(rescues, 1);
        // The same loss in other words must not start a second rescue, but the message still goes
        // on.
        qWarning("The X11 connection broke: I/O error (code 1)");
        EXPECT_EQ(rescues, 1);
    }
    qWarning("After the handler is gone");
    qInstallMessageHandler(outer);
    EXPECT_EQ(passedOn,
        (QStringList{"An ordinary warning", "The X11 connection broke (error 1). Did the X11 server die?",
            "The X11 connection broke: I/O error (code 1)", "After the handler is gone"}));
    EXPECT_EQ(rescues, 1);
}

// The application on an X server of its own: text typed into a titled and an untitled document,
// then the server is killed. The script prints the application's exit status.
const char* const loseTheDisplay = R"sh(
set -euo pipefail
app=$1 work=$2 helpers=$3
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'Kept' >"$work/files/Titled.md"
fail() { echo "display loss: $*" >&2; exit 1; }
. "$helpers"
# With no window manager a click goes to the window on top, so the window is raised first.
type_into() {
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" 400 300 click 1
  until_true 30 has_keyboard "$1" || fail "the click did not give $1 the keyboard"
  xdotool type --delay 30 "$2"
  until_true 30 title_marked "$1" || fail "the title does not show the edit: $(xdotool getwindowname "$1")"
}

"$app" "$work/files/Titled.md" 2>"$work/stderr" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
offer=$(timeout 30 xdotool search --sync --onlyvisible --name "^Brellonwick$" | head -n1) || fail "no first-launch offer"
until_true 30 has_keyboard "$offer" || fail "the first-launch offer does not have the keyboard"
xdotool key Escape
until_true 30 offer_gone || fail "the first-launch offer did not close"
titled=$(timeout 30 xdotool search --sync --name "^Titled" | head -n1) || fail "no Titled window"
xdotool mousemove --window "$titled" 400 300 click 1
until_true 30 has_keyboard "$titled" || fail "the titled window did not take the keyboard"
xdotool key ctrl+n
untitled=$(timeout 30 xdotool search --sync --name "^Untitled" | head -n1) || fail "no Untitled window"
type_into "$untitled" "Words for the untitled one"
# Typed last, so that the kill comes well before an autosave.
type_into "$titled" " and words for the titled one"
# Keys are handled in order, so a new window shows that every key before it reached its document:
# the kill tests the text the windows hold, not keys still queued on a loaded machine.
untitled_windows() { [ "$(xdotool search --name "^Untitled" 2>/dev/null | wc -l)" -gt "$1" ]; }
before=$(xdotool search --name "^Untitled" | wc -l)
xdotool key ctrl+n
until_true 60 untitled_windows "$before" || fail "no second Untitled window"

kill "$BW_XVFB_PID"
status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "the application outlived its display"
wait "$pid" || status=$?
pid=
echo "exit $status"
)sh";

// A draft as found on disk; originalPath is empty for a document that has no file of its own.
struct Draft {
    QString text;
    QString originalPath;
};

// Pairs each draft with the JSON record beside it. For a draft named "A.md" the record is
// "A.md.original", and its "path" names the file the draft belongs to. Without a record or a path
// in it the original stays empty, which is how the test tells the untitled draft from the titled
// one.
QList<Draft> draftsIn(const QString& folder)
{
    QList<Draft> drafts;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Records are read with their drafts and must not be counted as drafts themselves.
        if (entry.suffix() == QLatin1String("original"))
            continue;
        QFile record(entry.filePath() + QStringLiteral(".original"));
        QString original;
        if (record.open(QIODevice::ReadOnly))
            original = QJsonDocument::fromJson(record.readAll()).object().value(QStringLiteral("path")).toString();
        drafts.append({MarkdownFile::read(entry.filePath()).document.text(), original});
    }
    return drafts;
}

TEST(DisplayLoss, KillingTheXServerLeavesEveryTypedCharacterInTheDrafts)
{
    BW_REQUIRE(test::hasProgram(QStringLiteral("Xvfb")), "Xvfb");
    BW_REQUIRE(test::hasProgram(QStringLiteral("xdotool")), "xdotool");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QProcess check;
    const QString helpers = QFileInfo(QStringLiteral(BW_WITH_XVFB)).dir().filePath(QStringLiteral("x-session.sh"));
    // After "bash -c" and the script, "check" becomes $0, so the application, the work folder and
    // the helpers arrive as $1 to $3.
    check.start(QStringLiteral(BW_WITH_XVFB), {"bash", "-c", loseTheDisplay, "check", BW_APPLICATION, work.path(), helpers});
    ASSERT_TRUE(check.waitForFinished(180'000));
    const QString output = QString::fromUtf8(check.readAllStandardOutput());
    QFile stderrFile(work.filePath("stderr"));
    stderrFile.open(QIODevice::ReadOnly);
    // The script sends the application's errors to a file in the work folder, so both sources are
    // joined for the failure messages.
    const std::string diagnostics = check.readAllStandardError().toStdString() + stderrFile.readAll().toStdString();
    ASSERT_EQ(check.exitCode(), 0) << diagnostics << output.toStdString();
    // The script itself ended with 0; the 1 it printed is the application's status after losing
    // its display.
    EXPECT_EQ(output.trimmed(), "exit 1") << diagnostics;

    // Links in the temporary folder's path are resolved, because the draft's record is compared
    // with this path letter by letter.
    const QString titledPath = QFileInfo(work.filePath("files/Titled.md")).canonicalFilePath();
    QFile original(titledPath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray onDisk = original.readAll();
    const QList<Draft> drafts = draftsIn(work.filePath("data/brellonwick/Drafts"));
    const auto untitled
        = std::find_if(drafts.begin(), drafts.end(), [](const Draft& d) { return d.originalPath.isEmpty(); });
    ASSERT_NE(untitled, drafts.end()) << diagnostics;
    EXPECT_EQ(untitled->text, "Words for the untitled one");
    const auto titled
        = std::find_if(drafts.begin(), drafts.end(), [](const Draft& d) { return !d.originalPath.isEmpty(); });
    // A machine slow enough to stall past the autosave pause has written the titled one in place.
    if (onDisk == "Kept") {
        ASSERT_NE(titled, drafts.end()) << diagnostics;
        EXPECT_EQ(titled->text, "Kept and words for the titled one");
        EXPECT_EQ(titled->originalPath, titledPath);
        // The second untitled window the script opened held no text, so it adds no draft.
        EXPECT_EQ(drafts.size(), 2);
    } else {
        EXPECT_EQ(onDisk, "Kept and words for the titled one");
        // Once written in place, the titled document has no draft, and only the untitled one is
        // left.
        EXPECT_EQ(drafts.size(), 1);
    }
}

} // namespace
