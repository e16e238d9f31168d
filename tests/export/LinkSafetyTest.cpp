#include "export/LinkSafety.h"

#include "ExportTestStores.h"
#include "export/DocumentExport.h"
#include "export/word/WordExport.h"
#include "word/WordTestPackage.h"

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
    while (!reader.atEnd()) {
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
        const QString page = QStringLiteral("<body>") + body + QStringLiteral("</body>");
        EXPECT_EQ(attributes(page, QStringLiteral("a"), QStringLiteral("href")),
            std::vector<QString>({"", "", "", "", "https://example.org/?q=\"x\"&y=<z>"}));
        EXPECT_EQ(attributes(page, QStringLiteral("code"), QStringLiteral("class")),
            std::vector<QString>({"language-c\"><script>alert(7)</script>"}));
        EXPECT_EQ(attributes(page, QStringLiteral("img"), QStringLiteral("title")),
            std::vector<QString>({"say \"hi\" & <b>"}));
        const std::vector<QString> sources = attributes(page, QStringLiteral("img"), QStringLiteral("src"));
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_TRUE(sources[0].startsWith(QStringLiteral("data:image/png"))) << sources[0].toStdString();
        EXPECT_EQ(sources[1], QString());
        for (const char* words : {"one", "two", "three", "four", "five"})
            EXPECT_TRUE(body.contains(QStringLiteral(">%1</a>").arg(QLatin1StringView(words)))) << words;
        EXPECT_FALSE(body.contains(QStringLiteral("<script"))) << body.toStdString();
    }
}

TEST(ScriptLinks, AreWrittenWithoutTargetInWordFiles)
{
    test::ExportTestStores stores;
    const std::vector<test::PackageEntry> entries = test::unzipped(WordExport::docx(stores.stores, hostile, {}, nullptr));
    const auto part = [&](const char* name) { return QString::fromUtf8(test::entry(entries, QString::fromUtf8(name))); };

    const std::vector<QString> ids = attributes(part("word/document.xml"), QStringLiteral("hyperlink"), QStringLiteral("id"));
    const std::vector<QString> relationIds
        = attributes(part("word/_rels/document.xml.rels"), QStringLiteral("Relationship"), QStringLiteral("Id"));
    const std::vector<QString> targets
        = attributes(part("word/_rels/document.xml.rels"), QStringLiteral("Relationship"), QStringLiteral("Target"));
    ASSERT_EQ(relationIds.size(), targets.size());
    std::map<QString, QString> targetOf;
    for (size_t i = 0; i < targets.size(); ++i)
        targetOf[relationIds[i]] = targets[i];
    ASSERT_EQ(ids.size(), 1u);
    // Word keeps link targets percent-encoded.
    EXPECT_EQ(targetOf[ids[0]].toStdString(), "https://example.org/?q=%22x%22&y=%3Cz%3E");
    for (const auto& [id, target] : targetOf)
        EXPECT_FALSE(LinkSafety::runsScript(target)) << target.toStdString();

    const QString document = part("word/document.xml");
    for (const char* words : {"one", "two", "three", "four", "five"})
        EXPECT_TRUE(document.contains(QLatin1StringView(words))) << words;
    EXPECT_EQ(attributes(part("word/comments.xml"), QStringLiteral("comment"), QStringLiteral("author")),
        std::vector<QString>({"A\"<&'> B"}));
}

} // namespace
} // namespace bw
