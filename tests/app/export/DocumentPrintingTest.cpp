/*
 * Prints PDFs into a temporary folder and reads them back with poppler's command-line tools, so
 * that page size, line boxes, words and fonts are checked as another program sees them. The
 * fixture's print() sets up a printer, paints through DocumentPrinting::paint and returns the
 * path, which the helpers then query. Other tests need no PDF tool: page breaking as plain
 * arithmetic, the print action and its dialog, a video's still painted on an image, and the page
 * setup. Boxes and margins are in points, 72 to the inch.
 */
#include "ExportTestSupport.h"
#include "app/export/DocumentPrinting.h"
#include "app/export/PrintSetup.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"
#include "support/OutsideProgram.h"

#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace bw {
namespace {

QString run(const QString& program, const QStringList& arguments)
{
    return test::runOutsideProgram(program, arguments);
}

QString info(const QString& pdf, const QString& field)
{
    // pdfinfo prints one "Field: value" per line. The name ends at the first colon, so a value
    // with colons of its own, such as a time, stays whole. A field that is absent gives an empty
    // string, which reads as 0 pages after toInt().
    static const QRegularExpression line(QStringLiteral("^([^:]+):\\s*(.*)$"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : line.globalMatch(run("pdfinfo", {pdf})))
        if (m.captured(1) == field)
            return m.captured(2).trimmed();
    return {};
}

// A text line's box in points, measured from the top left corner of its page; pages count from 0.
struct Line {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Every text line poppler finds, with its page.
std::vector<Line> lines(const QString& pdf)
{
    // One pattern matches either a page's opening tag or a line's box. Taking the matches in
    // document order gives each line the page opened last, and starting at -1 makes the first page
    // 0.
    static const QRegularExpression item(
        R"re(<page |<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
    std::vector<Line> found;
    int page = -1;
    for (const QRegularExpressionMatch& m : item.globalMatch(run("pdftotext", {"-bbox-layout", pdf, "-"}))) {
        if (m.captured(0) == "<page ") {
            ++page;
            continue;
        }
        found.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble()});
    }
    return found;
}

// The words with their boxes, without the file's metadata: its creation time differs between two prints.
QString wordBoxes(const QString& pdf)
{
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    return html.mid(html.indexOf("<doc>"));
}

// A long document: a heading, footnotes, code, a comment and a comment thread, then paragraphs.
QString document()
{
    // Footnote b is cited before a but defined after it. Numbering by first citation therefore
    // gives b 1 and a 2, which numbering by definition would turn round. The inline code and the
    // fenced block hold the same markers, which must stay as text.
    QString text = "# Printed\n\nFirst[^b] then[^a] and `[^a]` in code.\n\n%% a hidden remark %%\n\n"
                   "```\n[^b] stays\n```\n\n[^a]: Note A.\n[^b]: Note B.\n\n";
    for (int i = 1; i <= 80; ++i)
        text += QStringLiteral("Paragraph %1 runs on long enough to fill a line and wrap to another one.\n\n").arg(i);
    return text;
}

class DocumentPrintingTest : public ::testing::Test, public test::WindowFixture {
protected:
    // Pages from "from" to "to" as the print dialog chooses them; none chosen prints every page.
    QString print(
        const QString& name, const QPageLayout& layout, const QString& text = document(), int from = 0, int to = 0)
    {
        // The path comes back whether or not a file was written, so a caller can also check that
        // none was. A range without pages still counts as success for paint: the print of pages 50
        // to 60 passes the check here and leaves no file.
        const QString pdf = folder.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(layout);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        EXPECT_TRUE(DocumentPrinting::paint(text, "Printed", {}, printer, CanvasPaperView::renderer(stores.context(), videos)));
        return pdf;
    }

    static QPageLayout setup(QLocale::MeasurementSystem system) { return PrintSetup(system).pageLayout(); }

    QTemporaryDir folder;
    LibavVideoStill videos;
};

TEST(PageTopsTest, PagesBreakOnlyBetweenLines)
{
    using Band = PaperView::Band;
    // Tops are where each page starts in the unbroken text, for pages 100 high. In the third case
    // the line from 60 to 120 would end past 100, so a page starts at 60; the next line ends at
    // 150, only 90 further down, and stays on it. A line higher than a page starts one of its own,
    // and the line after it starts another. Even no lines at all give one page, at 0.
    struct Case {
        const char* name;
        std::vector<Band> lines;
        std::vector<qreal> tops;
    };
    const Case cases[] = {
        {"empty", {}, {0}},
        {"fits", {{0, 40}, {40, 100}}, {0}},
        {"a line that would cross moves on", {{0, 60}, {60, 120}, {120, 150}}, {0, 60}},
        {"a tall line gets its own page", {{0, 20}, {20, 350}, {350, 380}}, {0, 20, 350}},
        {"a tall first line is cut", {{0, 300}, {300, 320}}, {0, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentPrinting::pageTops(c.lines, 100), c.tops) << c.name;
}

TEST_F(DocumentPrintingTest, PagesOnA4AndLetterKeepTheTextInsideTheMargins)
{
    for (const auto system : {QLocale::MetricSystem, QLocale::ImperialUSSystem}) {
        const QPageLayout layout = setup(system);
        const QString pdf = print("out.pdf", layout);
        const bool letter = system == QLocale::ImperialUSSystem;
        EXPECT_TRUE(info(pdf, "Page size").startsWith(letter ? "612 x 792 pts" : "595 x 842 pts"))
            << info(pdf, "Page size").toStdString();
        const int pages = info(pdf, "Pages").toInt();
        EXPECT_GE(pages, 3);

        const qreal paperHeight = letter ? 792 : 841.89;
        std::vector<Line> found = lines(pdf);
        ASSERT_FALSE(found.empty());
        int lastPage = 0;
        for (const Line& line : found) {
            // One inch of margin is 72 points; the point of slack on each side absorbs rounding in
            // the PDF and in poppler's boxes.
            EXPECT_GE(line.top, 72 - 1) << "page " << line.page;
            EXPECT_LE(line.bottom, paperHeight - 72 + 1) << "page " << line.page;
            EXPECT_GE(line.left, 72 - 1);
            lastPage = std::max(lastPage, line.page);
        }
        // The last page that holds text must be the last page of the file, so a trailing blank
        // sheet fails here. Line pages count from 0, hence the 1.
        EXPECT_EQ(lastPage + 1, pages);
    }
}

TEST_F(DocumentPrintingTest, FootnotesAreNumberedOutsideCodeAndCommentsStayOffPaper)
{
    const QString pdf = print("notes.pdf", setup(QLocale::MetricSystem));
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // The \S* parts let any marks stand around the numbers, so only the order matters: b, cited
    // first, is 1 and a is 2. Paragraph 80 is the last one, so finding it shows that the end was
    // printed too.
    EXPECT_TRUE(text.contains(QRegularExpression("First\\S*1\\S* then\\S*2"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("[^a]")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("[^b] stays"));
    EXPECT_FALSE(text.contains("hidden remark"));
    EXPECT_TRUE(text.contains("Paragraph 80"));
}

TEST_F(DocumentPrintingTest, WiderMarginsGiveANarrowerColumnAndMorePages)
{
    QPageLayout wide = setup(QLocale::MetricSystem);
    // Margins go left, top, right, bottom, in the layout's own units, which the checks below take
    // to be points. The column shrinks from about 451 to 235 points, so the same text needs more
    // pages.
    wide.setMargins(QMarginsF(180, 72, 180, 72));
    const QString normal = print("normal.pdf", setup(QLocale::MetricSystem));
    const QString narrow = print("narrow.pdf", wide);
    EXPECT_GT(info(narrow, "Pages").toInt(), info(normal, "Pages").toInt());
    double widest = 0;
    for (const Line& line : lines(narrow)) {
        EXPECT_GE(line.left, 180 - 1);
        widest = std::max(widest, line.right);
    }
    EXPECT_LE(widest, 595.276 - 180 + 1);
}

TEST_F(DocumentPrintingTest, PrintTypeSettingsCountAndTheWindowThemeDoesNot)
{
    const QString text = "# Title\n\nA few words on paper.\n";
    const QString plain = wordBoxes(print("a.pdf", setup(QLocale::MetricSystem), text));
    ASSERT_TRUE(plain.contains("paper."));
    defaults().setString("dark", "appTheme");
    // Equal boxes show that the dark theme moves no word, but they say nothing of colour, so the
    // page is also turned into an image. Its two corners lie in the margins, where only the paper
    // shows.
    EXPECT_EQ(wordBoxes(print("b.pdf", setup(QLocale::MetricSystem), text)), plain);
    const QString png = folder.filePath("b");
    // With -singlefile pdftoppm adds no page number to the name, so the result is b.png.
    run("pdftoppm", {"-png", "-r", "20", "-singlefile", folder.filePath("b.pdf"), png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    for (const QPoint corner : {QPoint(0, 0), QPoint(page.width() - 1, page.height() - 1)})
        EXPECT_EQ(page.pixelColor(corner), QColor(Qt::white));

    // The counterpart to the check above: a setting that does belong to printing must change the
    // boxes, which also shows that the comparison can tell two layouts apart.
    defaults().setDouble(24, TypeKeys::printing().baseSize);
    EXPECT_NE(wordBoxes(print("c.pdf", setup(QLocale::MetricSystem), text)), plain);
}

TEST_F(DocumentPrintingTest, EveryOfferedPrintFamilyIsEmbedded)
{
    for (const char* family : {"Gelasio", "Inter", "IBM Plex Mono"}) {
        defaults().setString(family, TypeKeys::printing().fontFamily);
        const QString pdf = print("family.pdf", setup(QLocale::MetricSystem), "# Heading\n\nBody *text* here.\n");
        // The first two lines of pdffonts are its column titles and a rule; mid(2) leaves one line
        // per font.
        const QStringList fonts = run("pdffonts", {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fonts.isEmpty()) << family;
        // Font names in a PDF have no spaces, so "IBM Plex Mono" is looked for as "IBMPlexMono".
        EXPECT_TRUE(fonts.join(' ').contains(QString(family).remove(' '))) << family << fonts.join('\n').toStdString();
        // Each row ends with the columns embedded, subset and Unicode map, then an object ID of
        // two numbers. Only the first of the three must be yes. The pattern is tied to the end of
        // the row because the names and types before it vary in width and may hold spaces.
        for (const QString& font : fonts)
            EXPECT_TRUE(font.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
                << family << ": " << font.toStdString();
        EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains("Body text here.")) << family;
    }
}

// Ligatures ("fi", "ffl") are drawn as one glyph; the text layer still gives back every letter.
TEST_F(DocumentPrintingTest, TheTextLayerGivesBackTheWordsWithTheirLigatures)
{
    QString text = QStringLiteral("# Field notes\n\n");
    QStringList words{"Field", "notes"};
    // The expected words grow along with the text, numbers included, so the two cannot drift
    // apart.
    for (int i = 1; i <= 28; ++i) {
        const QString paragraph
            = QStringLiteral("This is the first draft %1 of my field notes, baffled and fluffy.").arg(i);
        text += paragraph + QStringLiteral("\n\n");
        words += paragraph.split(u' ');
    }
    const QString pdf = print("ligatures.pdf", setup(QLocale::MetricSystem), text);
    // Two pages put a page break inside the compared text. A change of type or spacing can alter
    // the count, and the 28 paragraphs must then change with it.
    ASSERT_EQ(info(pdf, "Pages"), "2");
    // \s also matches the form feed pdftotext puts between pages, so line wraps and page breaks
    // both drop out. The comparison covers the whole text layer: a header or page number in it
    // would fail as an extra word.
    EXPECT_EQ(run("pdftotext", {pdf, "-"}).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts), words);
}

TEST_F(DocumentPrintingTest, OnlyThePagesChosenInTheDialogArePrinted)
{
    const QPageLayout layout = setup(QLocale::MetricSystem);
    const QString all = print("all.pdf", layout);
    ASSERT_GE(info(all, "Pages").toInt(), 3);
    const auto page = [](const QString& pdf, int number) {
        const QString n = QString::number(number);
        return run("pdftotext", {"-f", n, "-l", n, pdf, "-"});
    };

    // The chosen pages are numbered afresh in the new file: its page 1 is page 2 of the full
    // print, and its page 2 is page 3.
    const QString chosen = print("chosen.pdf", layout, document(), 2, 3);
    EXPECT_EQ(info(chosen, "Pages"), "2");
    EXPECT_EQ(page(chosen, 1), page(all, 2));
    EXPECT_EQ(page(chosen, 2), page(all, 3));

    // Pages the document does not have print nothing, not a blank sheet.
    EXPECT_FALSE(QFileInfo::exists(print("past.pdf", layout, document(), 50, 60)));
}

TEST_F(DocumentPrintingTest, APrinterThatCannotStartIsReported)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder "absent" is never created, so the printer cannot open its file and paint has to
    // return false.
    printer.setOutputFileName(folder.filePath("absent/out.pdf"));
    EXPECT_FALSE(DocumentPrinting::paint("text", "Job", {}, printer, CanvasPaperView::renderer(stores.context(), videos)));
}

class PrintActionTest : public ::testing::Test, public test::ExportFixture {};

TEST_F(PrintActionTest, APrintThatFailsSaysSoForDocumentsAndScreenplays)
{
    QTemporaryDir folder;
    for (const bool screenplay : {false, true}) {
        // Each round fails once, into a folder that does not exist, then prints once to a path
        // that works. Two alerts in all therefore mean one for each failed print and none for the
        // others.
        openWith(screenplay ? "INT. HOUSE - DAY\n" : "# Text\n", screenplay);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("absent/out.pdf"));
        actions->printOn(printer);
        printer.setOutputFileName(folder.filePath("printed.pdf"));
        actions->printOn(printer);
    }
    EXPECT_EQ(alerts.said.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("printed.pdf")));
}

TEST_F(PrintActionTest, TheDialogProposesTheDocumentsNameBesideIt)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath("Field Notes.md");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Notes\n");
    file.close();
    // A document with a file gets its own name and folder with the suffix replaced by .pdf; one
    // without gets its window's title, in the home folder.
    const std::pair<QString, QString> cases[] = {
        {saved, folder.filePath("Field Notes.pdf")},
        {QString(), QDir::home().filePath("Untitled.pdf")},
    };
    for (const auto& [path, proposed] : cases) {
        DocumentWindow& window = openWith("# Notes\n", false, path);
        if (path.isEmpty())
            window.setWindowTitle("Untitled");
        actions->printDocument();
        // printDocument returns while the dialog is still open, as a child of the window; a call
        // that blocked until the dialog closed would never get here. The field is found by its
        // object name within Qt's dialog.
        auto* dialog = window.findChild<QPrintDialog*>();
        ASSERT_TRUE(dialog) << path.toStdString();
        auto* field = dialog->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), proposed);
        dialog->reject();
    }
}

// Paper has no live views: a video draws its still, which the paper view asks for once however
// often it paints.
TEST(CanvasPaperViewTest, AVideoPrintsItsStillAskedForOnce)
{
    struct CountingVideos final : VideoStill {
        std::optional<QImage> frame(const QString&) override
        {
            ++asked;
            QImage red(64, 36, QImage::Format_ARGB32);
            red.fill(Qt::red);
            return red;
        }
        int asked = 0;
    };
    QTemporaryDir folder;
    QFile clip(folder.filePath("clip.mp4"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    // These bytes are no video. The frame comes from CountingVideos instead, whose plain red can
    // be told apart from text and paper.
    clip.write(QByteArray(64, 'x'));
    clip.close();
    StylingStores stores;
    CountingVideos videos;
    const QString text = "Before\n\n![](" + QUrl::fromLocalFile(clip.fileName()).toString() + ")\n\nAfter\n";
    const MarkdownTheme theme = MarkdownTheme::make(TypeKeys::printing().defaults, ColorTheme::light());
    // One paper view serves all three passes below, since the count is about repeated painting of
    // the same view. Its width of 400 is also that of the image painted on.
    const std::unique_ptr<PaperView> paper = CanvasPaperView::renderer(stores.context(), videos)(text, theme, {}, 400);

    const auto redPixels = [&] {
        QImage image(400, int(std::ceil(paper->height())), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paper->paint(painter, image.rect());
        painter.end();
        int red = 0;
        // Only pure red counts, so blended edges are left out. The frame has 64 x 36 = 2304 pixels
        // at its own size, and the test asks for more than 400, which leaves room for scaling.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_GT(redPixels(), 400) << "pass " << pass;
    EXPECT_EQ(videos.asked, 1);
}

TEST(PrintSetupTest, LetterUnderTheUsSystemElseA4WithInchMargins)
{
    EXPECT_EQ(PrintSetup(QLocale::ImperialUSSystem).pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(PrintSetup(QLocale::MetricSystem).pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(PrintSetup(QLocale::ImperialUKSystem).pageLayout().margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));

    PrintSetup setup(QLocale::MetricSystem);
    QPrinter printer;
    // A5 differs from the A4 that a metric setup starts with, so finding it on the second printer
    // shows that it was carried over by remember and applyTo.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
    setup.remember(printer);
    QPrinter next;
    setup.applyTo(next);
    EXPECT_EQ(next.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(next.pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
} // namespace bw
