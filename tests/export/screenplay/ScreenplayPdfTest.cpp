/*
 * Checks the finished PDF and the printed output by reading them back with the poppler tools
 * pdfinfo, pdffonts and pdftotext. Most tests write the same sample script through
 * ScreenplayPdf::write and then look at its pages, fonts or word positions. The printing tests
 * send that script to a QPrinter that produces a PDF, so both paths can be compared word by word.
 * Positions are in points from the top left of the paper. Tests that need a failing write run it
 * under a file size limit or against a locked folder.
 */
#include "export/screenplay/ScreenplayPdf.h"
#include "export/screenplay/ScreenplayPrinting.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/OutsideProgram.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace bw {
namespace {

// A title page and two script pages at 55 lines: a heading, a cue, styled words, then action
// running onto page 2.
QString script()
{
    QString text = "Title: The Long Night\nAuthor: Ann Lee\n\nINT. HOUSE - DAY\n\nBOB\n(quietly)\nSome *quiet* "
                   "**loud** words.\n\n";
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("Action line %1.\n").arg(i);
    return text;
}

QString run(const QString& program, const QStringList& arguments)
{
    return test::runOutsideProgram(program, arguments);
}

// The marker tells a file that is gone or unreadable from one that is there but empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One word and its box in points, with y growing downwards. The page counts from 0, so in the
// sample script 0 is the title page and 1 the first script page.
struct Word {
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word of the PDF with its box, as poppler reads it.
std::vector<Word> words(const QString& pdf)
{
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    // Matches either a page tag or a word with its box. Taking both in one pass keeps them in
    // document order, so each word belongs to the page tag seen last.
    static const QRegularExpression item(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> found;
    // Starts at -1 so that the first page tag makes it 0.
    int page = -1;
    for (const QRegularExpressionMatch& m : item.globalMatch(html)) {
        if (m.captured(0) == "<page ") {
            ++page;
            continue;
        }
        found.push_back({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return found;
}

// Returns the first exact match on that page, or null. "1." does not match "11.", as the whole
// word is compared. The pointer leads into the caller's vector and is valid only as long as that
// is.
const Word* find(const std::vector<Word>& words, int page, const QString& text)
{
    for (const Word& word : words)
        if (word.page == page && word.text == text)
            return &word;
    return nullptr;
}

// Writes the sample script and returns the path. Each caller gives its own file name, so no test
// overwrites a PDF that another one reads.
QString written(const QPageSize& size, const QString& name)
{
    const QString path = test::outputPath(name);
    ScreenplayPdf::write(script(), QStringLiteral("The Long Night"), size, path);
    return path;
}

TEST(ScreenplayPdf, HasAPageForEachPageOnThePaperAskedFor)
{
    // Three pages are the title page and two script pages. Letter is 8.5 by 11 inches, which at 72
    // points an inch is 612 by 792.
    const QString letter = run("pdfinfo", {written(QPageSize(QPageSize::Letter), "screenplay-letter.pdf")});
    EXPECT_TRUE(letter.contains(QRegularExpression(R"(Pages:\s+3\n)"))) << letter.toStdString();
    EXPECT_TRUE(letter.contains(QRegularExpression(R"(Page size:\s+612 x 792 pts)"))) << letter.toStdString();
    EXPECT_TRUE(letter.contains(QRegularExpression(R"(Title:\s+The Long Night)"))) << letter.toStdString();

    const QString a4 = run("pdfinfo", {written(QPageSize(QPageSize::A4), "screenplay-a4.pdf")});
    const QRegularExpressionMatch size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(a4);
    ASSERT_TRUE(size.hasMatch()) << a4.toStdString();
    // A4 is 210 by 297 mm, and 210 / 25.4 * 72 = 595.3. The margin of a point allows for rounding
    // to whole points.
    EXPECT_NEAR(size.captured(1).toDouble(), 595.3, 1);
    EXPECT_NEAR(size.captured(2).toDouble(), 841.9, 1);

    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.pdf");
    // An empty script still gives a PDF with one page.
    ScreenplayPdf::write(QString(), QString(), QPageSize(QPageSize::Letter), empty);
    EXPECT_TRUE(run("pdfinfo", {empty}).contains(QRegularExpression(R"(Pages:\s+1\n)")));
}

TEST(ScreenplayPdf, EmbedsTheTypewriterFaces)
{
    const QString fonts = run("pdffonts", {written(QPageSize(QPageSize::Letter), "screenplay-fonts.pdf")});
    // pdffonts prints two lines of table head before the fonts.
    QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    // The three yes or no columns are embedded, subset and Unicode map, followed by the two
    // numbers of the object ID. Only the first has to be yes.
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QRegularExpression(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+$)")))
            << "not embedded: " << line.toStdString();
    // An embedded subset has a tag of capitals and a plus sign before its name, hence the optional
    // part.
    for (const char* face : {"Regular", "Bold", "Italic"})
        EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("(^|\\n)([A-Z]+\\+)?CourierPrime-%1 ").arg(face))))
            << face << fonts.toStdString();
}

// The family of each embedded font, as pdffonts names it without the subset tag.
QStringList fontFamilies(const QString& pdf)
{
    // Captures the name up to the first hyphen or space, so CourierPrime-Bold and
    // CourierPrime-Italic count as one family.
    static const QRegularExpression name(R"(^(?:[A-Z]+\+)?([^-\s]+))");
    QStringList families;
    for (const QString& line : run("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2)) {
        const QString family = name.match(line).captured(1);
        if (!families.contains(family))
            families << family;
    }
    return families;
}

// A script in a Latin or Cyrillic language prints in one typewriter face throughout, so its words
// come back whole: Courier Prime for every Latin letter, Nimbus Mono PS for what Courier Prime
// lacks.
TEST(ScreenplayPdf, PrintsEachLanguageInOneFamilyWithWordsWhole)
{
    const struct {
        const char* name;
        QString heading;
        QString words;
        // In the bold, italic and bold italic faces.
        QString styled;
        std::string family;
    } scripts[] = {
        {"polish", "INT. POKÓJ - DZIEŃ", "Zażółć gęślą jaźń, źdźbło łąki. Ćma śni o żurawiach. ĄŁĘŃŹŻŚĆÓ.",
            "**Żółw** *łąka* ***źdźbło***", "CourierPrime"},
        {"russian", "ИНТ. КОМНАТА - ДЕНЬ", "Съешь же ещё этих мягких французских булок, да выпей чаю.",
            "**Съешь** *булок* ***чаю***", "NimbusMonoPS"},
    };
    for (const auto& script : scripts) {
        // The words are set both as action and as Bob's speech, so they are checked at two
        // different widths.
        const QString text
            = script.heading + "\n\n" + script.words + "\n" + script.styled + "\n\nBOB\n" + script.words + "\n";
        const QString path = test::outputPath(QStringLiteral("screenplay-%1.pdf").arg(script.name));
        ScreenplayPdf::write(text, script.name, QPageSize(QPageSize::A4), path);
        const QStringList families = fontFamilies(path);
        // Comparing the joined list also fails when a second family turns up, as it would if a
        // single letter came from another face.
        EXPECT_EQ(families.join(", ").toStdString(), script.family) << script.name;
        // Splitting at white space finds broken words: if a gap appeared inside one, its pieces
        // would be separate entries and the whole word would be missing. The stars are taken off
        // the styled words first, since they are not printed.
        const QStringList printed = run("pdftotext", {path, "-"}).split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts);
        const QString unstyled = QString(script.styled).remove(u'*');
        for (const QString& word : (script.heading + u' ' + script.words + u' ' + unstyled).split(u' '))
            EXPECT_TRUE(printed.contains(word)) << script.name << ": " << word.toStdString() << " is not whole";
    }
}

TEST(ScreenplayPdf, PrintsRightToLeftWordsInTheirOrderAndAccentsOnTheirLetters)
{
    // The accents are combining marks, as text pasted from some systems holds them.
    const QString text = QStringLiteral("INT. CAFE\u0301 - DAY\n\nThe cafe\u0301 and Zoe\u0308 sit.\n\nANNA\n"
                                        "Hello? \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD. "
                                        "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645.\n");
    const QString path = test::outputPath(QStringLiteral("screenplay-directions.pdf"));
    ScreenplayPdf::write(text, QStringLiteral("Directions"), QPageSize(QPageSize::A4), path);
    // Poppler reads the joined Arabic letters as their presentation forms.
    const QString printed = run("pdftotext", {path, "-"}).normalized(QString::NormalizationForm_KC);
    const QStringList words = printed.split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts);
    for (const QString& word :
        {QStringLiteral("CAF\u00C9"), QStringLiteral("caf\u00E9"), QStringLiteral("and"), QStringLiteral("Zo\u00EB")})
        EXPECT_TRUE(words.contains(word)) << word.toStdString() << " is not whole in:\n" << printed.toStdString();
    // Each of these phrases is two words with a space, so they are sought in the full text and not
    // in the list. They are written in reading order, so the check fails if the words or their
    // letters come out reversed.
    for (const QString& word : {QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
             QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645")})
        EXPECT_TRUE(printed.contains(word)) << word.toStdString() << " is not in order in:\n" << printed.toStdString();
}

TEST(ScreenplayPdf, PutsEveryWordOnTheGrid)
{
    const std::vector<Word> all = words(written(QPageSize(QPageSize::Letter), "screenplay-grid.pdf"));
    const Word* heading = find(all, 1, "INT.");
    const Word* cue = find(all, 1, "BOB");
    ASSERT_TRUE(heading && cue);
    // The text area starts 108 points from the left edge and a column is 7.2 points wide, so the
    // cue at column 19.58 begins at 108 + 140.98, about 249.
    EXPECT_NEAR(heading->xMin, 108, 0.5);
    EXPECT_NEAR(cue->xMin, 108 + 19.58 * 7.2, 0.5);
    // Rows 12 points apart from the top of the text area (the heading's row 0).
    const Word* action = find(all, 1, "1.");
    ASSERT_TRUE(action);
    EXPECT_NEAR(cue->yMin - heading->yMin, 2 * 12, 1);
    EXPECT_NEAR(action->yMin - heading->yMin, 6 * 12, 1);
    EXPECT_NEAR(heading->yMin, 72 - 2.9, 1);

    // The text area begins at about 69 points, so anything above 60 is the page number. It ends at
    // 540, the right edge of the text area: 108 + 60 * 7.2. The title page and the first script
    // page have none.
    const auto number = std::find_if(all.begin(), all.end(), [](const Word& w) { return w.page == 2 && w.yMin < 60; });
    ASSERT_NE(number, all.end());
    EXPECT_EQ(number->text, "2.");
    EXPECT_NEAR(number->xMax, 540, 0.5);
    for (const int page : {0, 1})
        for (const Word& word : all)
            EXPECT_FALSE(word.page == page && word.yMin < 60) << "a number on page " << page;
}

TEST(ScreenplayPdf, ReportsAFailedWriteAndKeepsWhatStoodThere)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.pdf");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old pdf");
    }
    // The limit of 2048 bytes is less than the PDF needs, so the write breaks off partway. The old
    // file must survive that unchanged.
    const test::LimitedRun full = test::runUnderFileSizeLimit(2048, [&] {
        ScreenplayPdf::write(script(), "Night", QPageSize(QPageSize::Letter), existing);
    });
    EXPECT_EQ(full.outcome, test::LimitedRun::Outcome::threw) << full.message.toStdString();
    EXPECT_EQ(contents(existing), "old pdf");

    // A folder no one may write in; as root the write is made as nobody, whom the bits do stop.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString kept = locked + "/kept.pdf";
    // The copy has to be made before the folder loses its write permission, as no file can be
    // added afterwards.
    QFile::copy(existing, kept);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    for (const QString& target : {QString(locked + "/new.pdf"), kept}) {
        // The limit of 1 GiB is far above the size of the PDF, so only the folder's permissions
        // can make this write fail.
        const test::LimitedRun refused = test::runUnderFileSizeLimit(1 << 30, [&] {
            // If the change of user fails, root would be able to write after all. Returning
            // without a throw makes the check on the outcome fail instead of testing the wrong
            // thing.
            if (geteuid() == 0 && setuid(65534) != 0)
                return;
            ScreenplayPdf::write(script(), "Night", QPageSize(QPageSize::Letter), target);
        });
        EXPECT_EQ(refused.outcome, test::LimitedRun::Outcome::threw) << refused.message.toStdString();
    }
    // Hidden files are listed too, so a temporary file left behind by a failed write would show.
    // The same goes for the outer folder below.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
    EXPECT_EQ(contents(kept), "old pdf");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.pdf"});
    // Without its write permission back, the folder could not be emptied when the QTemporaryDir is
    // removed. It also means that the next write fails because its target is a folder, not because
    // of the permissions.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_THROW(ScreenplayPdf::write(script(), "Night", QPageSize(QPageSize::Letter), locked), FileError);
    EXPECT_TRUE(QFileInfo(locked).isDir());
}

TEST(ScreenplayPrinting, PutsEveryWordWhereThePdfDoesWhateverThePrinterMargins)
{
    // The PDF written directly is the reference for the printed one.
    const std::vector<Word> expected = words(written(QPageSize(QPageSize::Letter), "screenplay-reference.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(test::outputPath("screenplay-printed.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Uneven margins, different on each side, so that an offset taken from them would move the
    // words by far more than the half point allowed.
    printer.setPageMargins(QMarginsF(36, 50, 20, 30), QPageLayout::Point);
    ASSERT_TRUE(ScreenplayPrinting::paint(script(), printer));

    const std::vector<Word> printed = words(printer.outputFileName());
    // The loop indexes both lists by the same i, so their lengths must agree before it runs.
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i].text, expected[i].text);
        EXPECT_NEAR(printed[i].xMin, expected[i].xMin, 0.5) << expected[i].text.toStdString();
        EXPECT_NEAR(printed[i].yMin, expected[i].yMin, 0.5) << expected[i].text.toStdString();
    }
}

TEST(ScreenplayPrinting, PrintsOnlyThePagesChosenInTheDialog)
{
    const QString all = written(QPageSize(QPageSize::Letter), "screenplay-all.pdf");
    // pdftotext counts pages from 1 and takes a first and a last page; giving the same number
    // twice reads a single one.
    const auto page = [](const QString& pdf, int number) {
        const QString n = QString::number(number);
        return run("pdftotext", {"-f", n, "-l", n, pdf, "-"});
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(test::outputPath("screenplay-page-2.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPrintRange(QPrinter::PageRange);
    // Pages count from 1 with the title page included, so page 2 is the first script page. In the
    // new file it is page 1, which is why different numbers are compared below.
    printer.setFromTo(2, 2);
    ASSERT_TRUE(ScreenplayPrinting::paint(script(), printer));

    EXPECT_TRUE(run("pdfinfo", {printer.outputFileName()}).contains(QRegularExpression(R"(Pages:\s+1\n)")));
    EXPECT_EQ(page(printer.outputFileName(), 1), page(all, 2));
}

TEST(ScreenplayPrinting, GivesShortPaperTenLinesAPage)
{
    // A4 is about 50 points taller than Letter, room for four more rows of 12 points: 55 + 4 = 59.
    // On Letter, 55 rows take 660 points and leave 132. With the same margins a sheet of 200
    // points would have room for five rows, but the result does not go below 10 there.
    EXPECT_EQ(ScreenplayPrinting::linesPerPage(792), 55);
    EXPECT_EQ(ScreenplayPrinting::linesPerPage(QPageSize(QPageSize::A4).size(QPageSize::Point).height()), 59);
    EXPECT_EQ(ScreenplayPrinting::linesPerPage(200), 10);
}

} // namespace
} // namespace bw
