// Documents received by mail, through every export writer: no crash, every word of the input
// kept, no character XML cannot hold, and pages that outside readers take.

#include "corpus/HostileDocuments.h"
#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "export/DocumentExport.h"
#include "export/ExportPreparation.h"
#include "export/RichText.h"
#include "export/XmlCharacters.h"
#include "export/word/WordExport.h"
#include "support/RequiredTools.h"
#include "word/WordTestPackage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

// The nesting in full; a tenth of the long line, the table and the notes keeps the table quick
// under the sanitizers. The benchmark runs them larger.
constexpr double sizeScale = 0.1;

// Built on the first call and kept for the whole run. The instantiation below asks it for the size
// and the names, and the fixture hands out references into the vector, so it must not be rebuilt
// or changed between calls.
const std::vector<HostileDocuments::Document>& documents()
{
    static const std::vector<HostileDocuments::Document> all = HostileDocuments::all(sizeScale);
    return all;
}

// Empty when nothing is missing. The search is for plain, case-sensitive substrings in the output
// as written, markup included: order and number do not count, and a word holding "&" would not
// match HTML that writes "&amp;". A word listed twice is reported twice.
std::string missingWords(const QString& output, const QStringList& words)
{
    QStringList missing;
    for (const QString& word : words)
        if (!output.contains(word))
            missing += word;
    return missing.join(u' ').toStdString();
}

std::string forbiddenCharacters(const QString& output)
{
    QString found;
    // Goes by UTF-16 unit and names each hit, so that an invisible character can be read in the
    // failure message: 0x0B would come out as "U+000b ", padded to four hexadecimal digits.
    for (const QChar c : output)
        if (XmlCharacters::isForbidden(c.unicode()))
            found += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return found.toStdString();
}

// The document part and the notes of a Word package, each parsed as XML.
QString wordText(const QByteArray& package)
{
    const std::vector<test::PackageEntry> entries = test::unzipped(package);
    QString text;
    for (const test::PackageEntry& entry : entries) {
        if (entry.name != u"word/document.xml" && entry.name != u"word/footnotes.xml")
            continue;
        // The reader stops at the first error as well as at the end, so the loop ends on a broken
        // part too, and hasError tells the two apart. The text added below is the raw XML: a word
        // split over two runs would count as missing.
        QXmlStreamReader reader(entry.data);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << entry.name.toStdString() << ": " << reader.errorString().toStdString();
        text += QString::fromUtf8(entry.data);
    }
    return text;
}

// RTF with its groups opened: a word split over runs ("{n}{otetext1 }") reads whole again.
QString rtfText(const QByteArray& rtf)
{
    return QString::fromLatin1(rtf).remove(u'{').remove(u'}');
}

// What xmllint finds wrong with an HTML page, one line each. Its parser knows HTML 4: the elements
// HTML 5 added are no fault of the page.
QString xmllintComplaints(const QString& path)
{
    QProcess xmllint;
    // xmllint writes its complaints to standard error; merged, they come out of readAll with the
    // rest.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path});
    // Four minutes. A program that cannot be started ends here too, as waitForFinished then
    // returns false.
    if (!xmllint.waitForFinished(240'000))
        return QStringLiteral("xmllint did not finish");
    static const QRegularExpression newElement(QStringLiteral("Tag (section|mark|video|audio) invalid"));
    QStringList complaints;
    for (const QString& line : QString::fromUtf8(xmllint.readAll()).split(u'\n'))
        if (line.contains(QStringLiteral("error")) && !line.contains(newElement))
            complaints += line;
    if (xmllint.exitCode() != 0)
        complaints += QStringLiteral("exit code %1").arg(xmllint.exitCode());
    return complaints.join(u'\n');
}

class HostileDocumentsTest : public testing::TestWithParam<size_t> {
protected:
    // The parameter is an index, so gtest prints a number for a failing case and not the whole
    // document.
    const HostileDocuments::Document& document() const { return documents()[GetParam()]; }

    test::ExportTestStores m_stores;
};

// The words are checked with EXPECT, so one writer's loss does not hide another's; the RTF needs
// an ASSERT first, since the optional is read on the next line. The RTF is made from the pasteable
// HTML, so a word lost there is reported under both.
TEST_P(HostileDocumentsTest, EveryWriterKeepsEveryWord)
{
    const HostileDocuments::Document& hostile = document();
    const QStringList& words = hostile.words;
    ExportStores& stores = m_stores.stores;

    EXPECT_EQ(missingWords(ExportPreparation::prepare(hostile.text, ExportTarget::html).markdown, words), "")
        << "preparation";
    EXPECT_EQ(missingWords(DocumentExport::html(hostile.text, {}, ExportTarget::html, nullptr, stores), words), "")
        << "HTML";
    const QString pasteable = DocumentExport::pasteableHTML(hostile.text, {}, stores);
    EXPECT_EQ(missingWords(pasteable, words), "") << "pasteable HTML";
    EXPECT_EQ(missingWords(wordText(WordExport::docx(stores, hostile.text, {}, nullptr)), words), "") << "Word";
    EXPECT_EQ(missingWords(DocumentExport::plainText(hostile.text), words), "") << "plain text";
    const std::optional<QByteArray> rtf = RichText::rtf(pasteable);
    ASSERT_TRUE(rtf) << "rich text";
    EXPECT_EQ(missingWords(rtfText(*rtf), words), "") << "rich text";
}

TEST_P(HostileDocumentsTest, HtmlAndPlainTextHoldNoCharacterXmlForbids)
{
    const HostileDocuments::Document& hostile = document();
    ExportStores& stores = m_stores.stores;
    EXPECT_EQ(forbiddenCharacters(DocumentExport::html(hostile.text, {}, ExportTarget::html, nullptr, stores)), "");
    EXPECT_EQ(forbiddenCharacters(DocumentExport::pasteableHTML(hostile.text, {}, stores)), "");
    EXPECT_EQ(forbiddenCharacters(DocumentExport::plainText(hostile.text)), "");
}

TEST_P(HostileDocumentsTest, ExportedPageReadsInXmllint)
{
    BW_REQUIRE(test::hasProgram(QStringLiteral("xmllint")), "xmllint");
    const HostileDocuments::Document& hostile = document();
    const QString page = DocumentExport::htmlPage(
        hostile.name, DocumentExport::html(hostile.text, {}, ExportTarget::html, nullptr, m_stores.stores));
    // Removed with its contents when the test ends, so the page must be read within this scope.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    test::put(path, page.toUtf8());
    EXPECT_EQ(xmllintComplaints(path).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Documents, HostileDocumentsTest, testing::Range(size_t(0), documents().size()),
    [](const testing::TestParamInfo<size_t>& info) {
        // gtest takes only ASCII letters, digits and underscores in a test name, and no name
        // twice. isLetterOrNumber alone would let "é" through, hence the limit of 127. "a-b c"
        // becomes "a_b_c".
        QString name = documents()[info.param].name;
        std::replace_if(
            name.begin(), name.end(), [](QChar c) { return !c.isLetterOrNumber() || c.unicode() > 127; }, u'_');
        return name.toStdString();
    });

// CommonMark replaces U+0000 with U+FFFD; the words on either side must stay joined to it, with
// nothing cut off at the NUL.
TEST(HostileCharacters, NulIsWrittenAsTheReplacementCharacter)
{
    const QString text = QStringLiteral("before") + QChar(0) + QStringLiteral("after\n");
    test::ExportTestStores stores;
    for (const QString& output :
        {DocumentExport::html(text, {}, ExportTarget::html, nullptr, stores.stores), DocumentExport::plainText(text)}) {
        EXPECT_TRUE(output.contains(QStringLiteral("before\uFFFDafter"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QChar(1)));
    }
}

} // namespace
} // namespace bw
