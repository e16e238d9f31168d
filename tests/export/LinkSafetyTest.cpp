/*
 * Checks that link targets which would run script are recognised, and that exports to HTML,
 * pasteable HTML and Word do not carry them. The rule itself is tested on plain strings first;
 * then one hostile Markdown text goes through the exporters and the results are parsed back, so
 * that escaping is judged by what a reader sees. Raw HTML typed into Markdown is tested apart,
 * with the external program xmllint as the HTML parser, which therefore has to be installed.
 */
#include "export/LinkSafety.h"

#include "ExportTestStores.h"
#include "export/DocumentExport.h"
#include "export/word/WordExport.h"
#include "word/WordTestPackage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace bw {
namespace {

struct TargetCase {
    const char* target;
    bool runsScript;
};

TEST(LinkSafety, KnowsScriptTargetsAsBrowsersReadThem)
{
    // Letter case, spaces and control characters in front, and tabs or line breaks inside the
    // scheme must not hide a script target. Among data addresses HTML and SVG count as script, PNG
    // and JPEG do not. The word javascript further on in an address or path is harmless.
    const TargetCase cases[] = {
        {"javascript:alert(1)", true},
        {"JaVaScRiPt:alert(1)", true},
        {" \x01\x1f javascript:alert(1)", true},
        {"java\tscr\nipt:alert(1)", true},
        {"vbscript:msgbox(1)", true},
        {"VBScript:msgbox(1)", true},
        {"data:text/html;base64,PHNjcmlwdD4=", true},
        {"DATA:Text/HTML,<script>", true},
        {"data:image/svg+xml,<svg onload=x>", true},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"data:image/jpeg;base64,/9j/", false},
        {"https://example.org/javascript:", false},
        {"notes/javascript.md", false},
        {"", false},
    };
    for (const TargetCase& c : cases)
        EXPECT_EQ(LinkSafety::runsScript(QString::fromUtf8(c.target)), c.runsScript) << c.target;
}

// Four links with script targets and one proper web link, a good and a bad picture, a code
// language that tries to close its attribute and start a script element, and a comment whose
// author holds quotes and markup characters. Both export tests below count on this order and these
// numbers.
const QString hostile = QStringLiteral(
    "[one](javascript:alert(1)) [two](< JAVASCRIPT:alert(2)>) [three](vbscript:msgbox(3)) "
    "[four](data:text/html;base64,PHNjcmlwdD4=) [five](https://example.org/?q=\"x\"&y=<z>)\n\n"
    "![dot](data:image/png;base64,iVBORw0KGgo= \"say \\\"hi\\\" & <b>\") ![bad](javascript:alert(6))\n\n"
    "```c\"><script>alert(7)</script>\nint x;\n```\n\n"
    "{==words==}{>>A\"<&'> B (2025-01-02 10:00): ok<<}\n");

// Every value of the attribute on elements of that local name, in document order; the XML must parse.
std::vector<QString> attributes(const QString& xml, const QString& element, const QString& attribute)
{
    std::vector<QString> values;
    QXmlStreamReader reader(xml);
    // The reader also reports its end after a parse error, so the loop stops on malformed XML; the
    // values found up to there are returned and the expectation below fails with the position.
    while (!reader.atEnd()) {
        // name() leaves out the namespace prefix, so "hyperlink" finds w:hyperlink in a Word part,
        // and "id" finds r:id below.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (a.name() == attribute)
                    values.push_back(a.value().toString());
            }
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    return values;
}

TEST(ScriptLinks, AreWrittenEmptyInExportedHtml)
{
    test::ExportTestStores stores;
    for (const QString& body : {DocumentExport::html(hostile, {}, ExportTarget::html, nullptr, stores.stores),
             DocumentExport::pasteableHTML(hostile, {}, stores.stores)}) {
        // An XML document needs a single root element, while the export gives a series of blocks.
        const QString page = QStringLiteral("<body>") + body + QStringLiteral("</body>");
        // The four script links stay links with an empty target. The fifth comes back with its
        // quotes and angle brackets only if they were escaped on writing.
        EXPECT_EQ(attributes(page, QStringLiteral("a"), QStringLiteral("href")),
            std::vector<QString>({"", "", "", "", "https://example.org/?q=\"x\"&y=<z>"}));
        // The whole language text must read back as one class value; an unescaped quote would end
        // the attribute early.
        EXPECT_EQ(attributes(page, QStringLiteral("code"), QStringLiteral("class")),
            std::vector<QString>({"language-c\"><script>alert(7)</script>"}));
        EXPECT_EQ(attributes(page, QStringLiteral("img"), QStringLiteral("title")),
            std::vector<QString>({"say \"hi\" & <b>"}));
        const std::vector<QString> sources = attributes(page, QStringLiteral("img"), QStringLiteral("src"));
        // Asserted, not just expected, because the next lines index both entries.
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_TRUE(sources[0].startsWith(QStringLiteral("data:image/png"))) << sources[0].toStdString();
        EXPECT_EQ(sources[1], QString());
        for (const char* words : {"one", "two", "three", "four", "five"})
            EXPECT_TRUE(body.contains(QStringLiteral(">%1</a>").arg(QLatin1StringView(words)))) << words;
        // Searched in the written text, not the parsed one, so an escaped "&lt;script" in the
        // class does not count.
        EXPECT_FALSE(body.contains(QStringLiteral("<script"))) << body.toStdString();
    }
}

TEST(ScriptLinks, AreWrittenWithoutTargetInWordFiles)
{
    test::ExportTestStores stores;
    const std::vector<test::PackageEntry> entries = test::unzipped(WordExport::docx(stores.stores, hostile, {}, nullptr));
    const auto part = [&](const char* name) { return QString::fromUtf8(test::entry(entries, QString::fromUtf8(name))); };

    // Word keeps a link's address outside the document: the hyperlink element holds an id, and the
    // relationship with that id holds the target.
    const std::vector<QString> ids = attributes(part("word/document.xml"), QStringLiteral("hyperlink"), QStringLiteral("id"));
    const std::vector<QString> relationIds
        = attributes(part("word/_rels/document.xml.rels"), QStringLiteral("Relationship"), QStringLiteral("Id"));
    const std::vector<QString> targets
        = attributes(part("word/_rels/document.xml.rels"), QStringLiteral("Relationship"), QStringLiteral("Target"));
    // Both lists come from the same elements in document order, so equal positions belong
    // together. A relationship lacking one of the attributes would shift the pairs, which
    // different sizes reveal.
    ASSERT_EQ(relationIds.size(), targets.size());
    std::map<QString, QString> targetOf;
    for (size_t i = 0; i < targets.size(); ++i)
        targetOf[relationIds[i]] = targets[i];
    // Of the five links only the web address may become a hyperlink with a relationship.
    ASSERT_EQ(ids.size(), 1u);
    // Word keeps link targets percent-encoded.
    EXPECT_EQ(targetOf[ids[0]].toStdString(), "https://example.org/?q=%22x%22&y=%3Cz%3E");
    // Covers every relationship, including those no hyperlink refers to.
    for (const auto& [id, target] : targetOf)
        EXPECT_FALSE(LinkSafety::runsScript(target)) << target.toStdString();

    const QString document = part("word/document.xml");
    // Dropping a target must not drop the link's words.
    for (const char* words : {"one", "two", "three", "four", "five"})
        EXPECT_TRUE(document.contains(QLatin1StringView(words))) << words;
    EXPECT_EQ(attributes(part("word/comments.xml"), QStringLiteral("comment"), QStringLiteral("author")),
        std::vector<QString>({"A\"<&'> B"}));
}

struct RawHtmlCase {
    // Its element must carry the title or id "c" plus the case's position counted from 1, since
    // the test builds the lookup from the index. Case 12 uses the id because its title is a quoted
    // ">".
    const char* html;
    // The attribute read back, and its value as an HTML parser reads it after export.
    const char* attribute;
    // Character references are already decoded here, once: "&amp;#106;" in case 22 reads as
    // "&#106;" and not as "j", so that target is no script and stays.
    const char* value;
};

// Raw HTML in the Markdown, one case a paragraph, each element named by its title.
const RawHtmlCase rawHtmlCases[] = {
    {"<a title=c1 href=\"javascript:alert(1)\">x</a>", "href", ""},
    {"<a title=c2 href='JaVaScRiPt:alert(2)'>x</a>", "href", ""},
    {"<a title=c3 href=javascript:alert(3) rel=next>x</a>", "rel", "next"},
    {"<a title=c4 href=javascript:alert(4) rel=next>x</a>", "href", ""},
    {"<a title=c5 href=\"&#106;avascript:alert(5)\">x</a>", "href", ""},
    {"<a title=c6 href=\"&#X6a;avascript:alert(6)\">x</a>", "href", ""},
    {"<a title=c7 href=\"&#0000106avascript:alert(7)\">x</a>", "href", ""},
    {"<a title=c8 href=\"java&#9;script:alert(8)\">x</a>", "href", ""},
    {"<a title=c9 href=\"java\tscript:alert(9)\">x</a>", "href", ""},
    {"<a title=c10 href=\"  \x01javascript:alert(10)\">x</a>", "href", ""},
    {"<a title=c11 href=\"javascript&colon;alert(11)\">x</a>", "href", ""},
    {"<a title=\">\" id=c12 href=\"javascript:alert(12)\">x</a>", "href", ""},
    {"<a title=c13 href=\"vbscript:msgbox(13)\">x</a>", "href", ""},
    {"<iframe title=c14 src=\"data:text/html,<script>alert(14)</script>\"></iframe>", "src", ""},
    {"<form title=c15 action=\"javascript:alert(15)\"></form>", "action", ""},
    {"<button title=c16 formaction=\"JAVASCRIPT:alert(16)\">b</button>", "formaction", ""},
    {"<svg><a title=c17 xlink:href=\"javascript:alert(17)\">x</a></svg>", "xlink:href", ""},
    {"<object title=c18 data=\"data:text/html;base64,PHNjcmlwdD4=\"></object>", "data", ""},
    // Kept as typed: no script runs from these.
    {"<img title=c19 src=\"data:image/png;base64,iVBORw0KGgo=\">", "src", "data:image/png;base64,iVBORw0KGgo="},
    {"<a title=c20 href=\"https://example.org/javascript:x\">x</a>", "href", "https://example.org/javascript:x"},
    {"<a title=c21 href=\"java script:x\">x</a>", "href", "java script:x"},
    {"<a title=c22 href=\"&amp;#106;avascript:x\">x</a>", "href", "&#106;avascript:x"},
    {"<a title=c23 data-href=\"javascript:x\">x</a>", "data-href", "javascript:x"},
    {"<kbd title=c24 class=\"javascript:x\">Ctrl</kbd>", "class", "javascript:x"},
};

// The values an HTML parser reads from the page: for each path, the attribute of the element
// with that title (or id).
QStringList parsedAttributes(const QString& page, const std::vector<std::pair<QString, QString>>& elementAttributes)
{
    // Deleted with its page when the function returns, which is after xmllint has finished.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page.toUtf8());
    // Closing writes out what is still buffered, so xmllint sees the whole page.
    file.close();
    QStringList strings;
    // Both places of %1 take the name. XPath's string() gives an empty string for an attribute
    // that does not exist, so a missing one reads like an emptied one.
    for (const auto& [name, attribute] : elementAttributes)
        strings += QStringLiteral("string(//*[@title='%1' or @id='%1']/@*[name()='%2'])").arg(name, attribute);
    // Must not occur in any value, or the split at the end would yield too many parts.
    const QString separator = QStringLiteral("\u00A7\u00A7");
    QProcess xmllint;
    // A single concat call returns all values from one run. XPath wants at least two arguments for
    // it, so callers must ask for two attributes or more.
    xmllint.start(QStringLiteral("xmllint"),
        {QStringLiteral("--html"), QStringLiteral("--xpath"),
            QStringLiteral("concat(%1)").arg(strings.join(QStringLiteral(",'%1',").arg(separator))), path});
    // False as well when the program could not be started.
    EXPECT_TRUE(xmllint.waitForFinished(60'000));
    QString read = QString::fromUtf8(xmllint.readAllStandardOutput());
    // A line break after the output would otherwise become part of the last value.
    if (read.endsWith(u'\n'))
        read.chop(1);
    return read.split(separator);
}

// The writer's raw HTML stays as typed (exports keep <kbd>, <details> and the like), but a link,
// source or form target in it that would run script is emptied, however it is spelled.
TEST(ScriptLinks, AreEmptiedInRawHtmlThatOtherwiseStaysAsTyped)
{
    QString markdown = QStringLiteral("<details><summary>More</summary>\n\nInside <sup>1</sup>\n\n</details>\n\n");
    std::vector<std::pair<QString, QString>> paths;
    QStringList expected;
    for (size_t i = 0; i < std::size(rawHtmlCases); ++i) {
        const RawHtmlCase& c = rawHtmlCases[i];
        // The word in front keeps the element inline in a paragraph; a line that begins with a
        // form or iframe tag would open an HTML block in CommonMark.
        markdown += QStringLiteral("Case ") + QString::fromUtf8(c.html) + QStringLiteral("\n\n");
        paths.emplace_back(QStringLiteral("c%1").arg(i + 1), QString::fromUtf8(c.attribute));
        expected += QString::fromUtf8(c.value);
    }
    test::ExportTestStores stores;
    for (const QString& body : {DocumentExport::html(markdown, {}, ExportTarget::html, nullptr, stores.stores),
             DocumentExport::pasteableHTML(markdown, {}, stores.stores)}) {
        const QStringList read = parsedAttributes(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"), paths);
        // If xmllint gives nothing, the split still returns one empty string, so the size has to
        // match before the loop indexes the cases.
        ASSERT_EQ(read.size(), expected.size()) << read.join(u'|').toStdString();
        for (qsizetype i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].toStdString(), expected[i].toStdString()) << rawHtmlCases[i].html;
        // Looked up in the written text because these must survive letter for letter, even a class
        // that looks like a script target.
        for (const char* kept : {"<details><summary>More</summary>", "<sup>1</sup>", "<kbd title=c24 class=\"javascript:x\">"})
            EXPECT_TRUE(body.contains(QString::fromUtf8(kept))) << kept;
    }
}

} // namespace
} // namespace bw
