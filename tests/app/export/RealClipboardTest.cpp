/*
 * Runs a shell script under a virtual X server in which the clipboard probe copies formatted text,
 * then checks the formats on offer and the words pandoc reads back from the RTF.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The probe copies on an X server of its own; xclip reads the clipboard there and pandoc the RTF.
const char* const readClipboard = R"sh(
set -euo pipefail
QT_QPA_PLATFORM=xcb "$1" "$2" > "$3/probe.out" &
probe=$!
trap 'kill $probe 2>/dev/null || true' EXIT
for _ in $(seq 1 1200); do
  grep -q copied "$3/probe.out" 2>/dev/null && break
  sleep 0.05
done
echo "TARGETS:"
xclip -selection clipboard -t TARGETS -o
echo "TEXT:"
xclip -selection clipboard -t text/rtf -o | pandoc -f rtf -t plain
)sh";

TEST(RealClipboardTest, CopyAsHtmlOffersHtmlAndRtfThatReadersUnderstand)
{
    QProcess check;
    QTemporaryDir folder;
    // The word "check" after the script becomes $0, which makes the probe $1, the Markdown $2 and
    // the folder for its output $3.
    check.start(QStringLiteral(BW_WITH_XVFB),
        {"bash", "-c", readClipboard, "check", BW_CLIPBOARD_PROBE, "# Heading\n\nSome **bold** text.", folder.path()});
    ASSERT_TRUE(check.waitForFinished(60'000));
    const QString output = QString::fromUtf8(check.readAllStandardOutput());
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString() << output.toStdString();
    const QString targets = output.section("TEXT:", 0, 0);
    EXPECT_TRUE(targets.contains("text/html")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.toStdString();
    // Takes everything after the marker and folds each run of white space into one space, so the
    // blank line after the heading does not matter.
    const QString text = output.section("TEXT:", 1).simplified();
    EXPECT_EQ(text, "Heading Some bold text.") << output.toStdString();
}

} // namespace
