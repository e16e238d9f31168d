#include "quicklook/preview/PreviewWindow.h"

#include "SettingsFolder.h"

#include "corpus/MarkdownCorpus.h"

#include "export/DocumentRenderer.h"
#include "export/RenderedDocument.h"
#include "layout/TextLayout.h"
#include "platform/UserDefaults.h"
#include "quicklook/QuickLookSupport.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"
#include "support/SteppingClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

class PreviewTest : public test::SettingsFolder {
protected:
    // Until the resizes of the last turn of the event loop have been followed.
    static bool followWidth(const PreviewWindow& window)
    {
        return QTest::qWaitFor([&] { return !window.isWaitingForWidth(); }, 10000);
    }
    // The widths rendered so far.
    static std::vector<qreal> widths(const QSignalSpy& spy)
    {
        std::vector<qreal> result;
        for (const QList<QVariant>& call : spy)
            result.push_back(call.at(0).toReal());
        return result;
    }
};

TEST_F(PreviewTest, RendersAtThePreferredWidthThenOnceAtTheRealOne)
{
    PreviewWindow window;
    window.setDarkAppearance(false);
    QSignalSpy rendered(&window, &PreviewWindow::rendered);
    window.resize(600, 500);
    QString error;
    ASSERT_TRUE(window.prepare(write(QStringLiteral("short.md"), "# Title\n\nA line.\n"), error));
    EXPECT_EQ(widths(rendered), (std::vector<qreal>{820}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(followWidth(window));
    const qreal real = window.viewport()->width();
    EXPECT_EQ(widths(rendered), (std::vector<qreal>{820, real}));
    EXPECT_EQ(window.rendering()->width(), real);

    // A point or less, or a viewport of 100 or less, lays nothing out.
    window.resize(window.width() + 1, 500);
    ASSERT_TRUE(followWidth(window));
    window.resize(90, 500);
    ASSERT_TRUE(followWidth(window));
    EXPECT_EQ(rendered.size(), 2);

    // The resizes of one turn of the event loop give one layout.
    window.resize(650, 500);
    window.resize(680, 500);
    window.resize(700, 500);
    ASSERT_TRUE(followWidth(window));
    EXPECT_EQ(widths(rendered).back(), window.viewport()->width());
    EXPECT_EQ(rendered.size(), 3);
}

// A long document is laid out at a new width while the window idles; the text at the top of the
// view stays there, and the page ends as tall as the whole layout.
TEST_F(PreviewTest, ANewWidthKeepsTheTextAtTheTopOfTheViewWhileTheRestIsLaidOut)
{
    QByteArray text;
    // Paragraphs of uneven lengths, whose heights at a new width no estimate gets right.
    for (int i = 0; i < 600; ++i)
        text += "Paragraph " + QByteArray::number(i) + QByteArray(" wraps when narrow,").repeated(i % 5 == 0 ? 12 : 1) + "\n\n";
    PreviewWindow window;
    window.setDarkAppearance(false);
    // Each idle slice lays out the same paragraphs on any machine.
    window.setSliceClock(test::steppingClock());
    window.resize(900, 600);
    QString error;
    ASSERT_TRUE(window.prepare(write(QStringLiteral("long.md"), text), error));
    EXPECT_FALSE(window.rendering()->isFullyLaidOut());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.rendering()->isFullyLaidOut(); }, 10000));

    const auto topCharacter = [&] {
        const QPointF inset = window.rendering()->textContainerInset();
        return window.rendering()->layout().characterIndexAt(
            QPointF(0, window.verticalScrollBar()->value() - inset.y()));
    };
    const auto paragraphAt = [&](qsizetype index) { return QString::fromUtf8(text).left(index).count(u'\n'); };
    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum() / 2);
    const qsizetype before = topCharacter();
    ASSERT_GT(before, 0);

    window.resize(300, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.renderedWidth() < 300; }, 10000));
    EXPECT_FALSE(window.rendering()->isFullyLaidOut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.rendering()->isFullyLaidOut(); }, 10000));
    // What the last slice posted (the page's new size) is handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(paragraphAt(topCharacter()), paragraphAt(before));
    const auto whole = DocumentRenderer::makeView(QString::fromUtf8(text), window.rendering()->theme(), std::nullopt,
        window.rendering()->width(), false, false);
    EXPECT_EQ(window.rendering()->height(), whole->height());
    EXPECT_EQ(window.widget()->height(), int(whole->height()));
}

TEST_F(PreviewTest, ShortDocumentShowsThePageColourBelowIt)
{
    PreviewWindow window;
    window.setDarkAppearance(true);
    window.resize(700, 900);
    QString error;
    ASSERT_TRUE(window.prepare(write(QStringLiteral("short.md"), "A line.\n"), error));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(followWidth(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.rendering()->isFullyLaidOut(); }, 10000));
    const QColor page = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark()).backgroundColor;
    EXPECT_EQ(window.rendering()->theme().backgroundColor, page);
    const QImage shot = window.grab().toImage();
    EXPECT_LT(window.rendering()->height(), 600);
    for (const QPoint point : {QPoint(10, 850), QPoint(350, 880), QPoint(690, 700)})
        EXPECT_EQ(shot.pixelColor(point), page) << point.x() << "," << point.y();
}

TEST_F(PreviewTest, FountainFileUsesTheScreenplayFaces)
{
    PreviewWindow window;
    window.setDarkAppearance(false);
    QString error;
    ASSERT_TRUE(window.prepare(write(QStringLiteral("scene.fountain"), "INT. HALL - DAY\n\nBOB\nHello.\n"), error));
    const auto settings = QuickLookSupport::adoptedSettings();
    const MarkdownTheme screenplay = QuickLookSupport::theme(false, *settings).forScreenplay();
    EXPECT_EQ(window.rendering()->theme().bodyFont.family(), screenplay.bodyFont.family());
    EXPECT_NE(screenplay.bodyFont.family(), QuickLookSupport::theme(false, *settings).bodyFont.family());
}

TEST_F(PreviewTest, UnreadableFileGivesAMessage)
{
    PreviewWindow window;
    QString error;
    EXPECT_FALSE(window.prepare(folder.filePath(QStringLiteral("missing.md")), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(window.rendering(), nullptr);
}

// A picture is of the file's top: a long file is read and styled only as far as the picture
// shows, a short one is drawn whole.
TEST_F(PreviewTest, PictureStylesOnlyTheHeadItShowsAndStopsAtItsHeight)
{
    PreviewWindow window;
    window.setDarkAppearance(false);
    QString error;
    const QByteArray book = MarkdownCorpus::generated(1024 * 1024).toUtf8();
    const QImage top = window.picture(write(QStringLiteral("book.md"), book), 820, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(top.size(), QSize(820, PreviewWindow::pictureHeightLimit));
    EXPECT_LE(window.rendering()->text().length(), PreviewWindow::pictureHeadBytes);

    const QImage whole = window.picture(write(QStringLiteral("short.md"), "# Title\n\nSome words.\n"), 820, error);
    EXPECT_EQ(whole.height(), int(window.rendering()->height()));
    EXPECT_LT(whole.height(), 1000);
}

// Long link targets are hidden, so a head of links fills less of the picture than its bytes
// promise: more of the file is read until the picture is full.
TEST_F(PreviewTest, PictureReadsFurtherWhenTheHeadFallsShort)
{
    QByteArray links;
    const QByteArray target = "https://example.com/" + QByteArray(2000, 'a');
    for (int i = 0; i < 400; ++i)
        links += "[word](" + target + ")\n\n";
    PreviewWindow window;
    QString error;
    const int height = 6000;
    const QImage picture = window.picture(write(QStringLiteral("links.md"), links), 820, error, height);
    EXPECT_EQ(picture.height(), height);
    EXPECT_GT(window.rendering()->text().length(), PreviewWindow::pictureHeadBytes) << "read past the first head";
    EXPECT_LT(window.rendering()->text().length(), links.size()) << "yet not the whole file";
}

struct PreviewRun {
    int exitCode = -1;
    QImage image;
};

PreviewRun runPreview(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BW_PREVIEW), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QImage()};
}

TEST_F(PreviewTest, PngModeRendersAt820UnlessGivenAWidthAndALongFileToTheHeightLimit)
{
    const QString input = write(QStringLiteral("doc.md"), "# Title\n\nSome words.\n");
    const QString out = folder.filePath(QStringLiteral("out.png"));
    ASSERT_EQ(runPreview({input, QStringLiteral("--png"), out, QStringLiteral("--light")}).exitCode, 0);
    EXPECT_EQ(QImage(out).width(), 820);
    ASSERT_EQ(runPreview({input, QStringLiteral("--png"), out, QStringLiteral("--width"), QStringLiteral("500")}).exitCode, 0);
    EXPECT_EQ(QImage(out).width(), 500);

    const QString book = write(QStringLiteral("book.md"), MarkdownCorpus::generated(1024 * 1024).toUtf8());
    ASSERT_EQ(runPreview({book, QStringLiteral("--png"), out}).exitCode, 0);
    EXPECT_EQ(QImage(out).size(), QSize(820, PreviewWindow::pictureHeightLimit));

    QFile::remove(out);
    EXPECT_NE(runPreview({folder.filePath(QStringLiteral("missing.md")), QStringLiteral("--png"), out}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(out));
}

// Run with no runtime folder, it leaves nothing behind in the temporary one.
TEST_F(PreviewTest, PngModeLeavesNoRuntimeFolderBehind)
{
    const QString input = write(QStringLiteral("doc.md"), "# Title\n\nSome words.\n");
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(
        QStringLiteral(BW_PREVIEW), {input, QStringLiteral("--png"), folder.filePath(QStringLiteral("out.png"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

// A file manager's user asks for the help in a terminal that may have no display.
TEST_F(PreviewTest, HelpPrintsWithoutADisplay)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(BW_PREVIEW), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("--png"))) << output.toStdString();
}

} // namespace
} // namespace bw
