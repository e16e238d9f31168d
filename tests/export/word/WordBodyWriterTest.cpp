/*
 * Checks the WordprocessingML that WordBodyWriter makes from Markdown: the body, the numbering,
 * the relationships and the list of images, along with its static functions for XML escaping and
 * link targets. The fixture's written() prepares the text, builds a writer, walks the parsed
 * document and finishes it, and the tests then read strings from that writer. Expected XML is put
 * together by small helpers and compared as text, so the order of properties and attributes
 * matters. The default locale decides page and column widths, so the fixture sets it before each
 * test and puts it back afterwards.
 */
#include "export/word/WordBodyWriter.h"

#include "../ExportTestStores.h"
#include "WordTestPackage.h"
#include "document/markdown/MarkdownParser.h"
#include "export/ExportPreparation.h"
#include "support/QtPrinting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Text and properties go in as they are, without escaping, so a caller passes text already in its
// XML form, such as "a &amp; b". Empty properties leave out w:rPr altogether, since an empty
// element would not match the writer's output.
QString run(const QString& text, const QString& properties = {})
{
    return u"<w:r>"_qs + (properties.isEmpty() ? QString() : u"<w:rPr>"_qs + properties + u"</w:rPr>"_qs)
        + u"<w:t xml:space=\"preserve\">"_qs + text + u"</w:t></w:r>"_qs;
}

// The properties must come in the order the writer puts them out, as the comparison is one of
// strings.
QString paragraph(const QString& properties, const QString& runs)
{
    return u"<w:p>"_qs + (properties.isEmpty() ? QString() : u"<w:pPr>"_qs + properties + u"</w:pPr>"_qs) + runs
        + u"</w:p>"_qs;
}

// The level counts from 0, while the ids count from 1, so numbered(0, 1) is the top level of the
// first list.
QString numbered(int level, int id)
{
    return u"<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>"_qs.arg(level).arg(id);
}

// Expected for the first reference to a note only. In "x[^b] y[^a] z[^b]" the ids follow the
// references, not the definitions: b gets 1, a gets 2, and the second b is a plain run with the
// text 1.
QString footnoteReference(int id)
{
    return u"<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"%1\"/></w:r>"_qs
        .arg(id);
}

// The style leads the paragraph properties, so the cases append numbering or indentation after it.
const QString listStyle = u"<w:pStyle w:val=\"ListParagraph\"/>"_qs;

// Used where contains() would not do, because a marker written twice has to fail.
qsizetype occurrences(const QString& text, const QString& part)
{
    return text.count(part);
}

// Under en_US: a Letter page.
class WordBodyWriterTest : public testing::Test {
protected:
    // The default locale belongs to the whole process, so without TearDown a change here would
    // reach the tests that run later.
    void SetUp() override { QLocale::setDefault(QLocale(u"en_US"_qs)); }
    void TearDown() override { QLocale::setDefault(m_locale); }

    // The writer after walking the text as the package prepares and walks it.
    WordBodyWriter& written(const QString& markdown)
    {
        m_prepared = ExportPreparation::prepare(markdown, ExportTarget::word);
        // emplace destroys the writer of an earlier call, so numbering and ids start afresh and a
        // reference returned before is no longer valid. Copy what is needed before calling
        // written() again in the same test.
        m_writer.emplace(m_prepared, m_stores.stores, nullptr, false, m_claimed);
        // The prepared Markdown is parsed, not the text passed in, because the markers and ids the
        // writer looks for come from the preparation.
        m_writer->visit(*MarkdownParser::parse(m_prepared.markdown));
        m_writer->finish();
        return *m_writer;
    }

    // Takes the default locale when the fixture is constructed, which is before SetUp changes it.
    // That makes it the value TearDown has to restore.
    const QLocale m_locale;
    test::ExportTestStores m_stores;
    PreparedExport m_prepared;
    WordBodyWriter::ClaimedComments m_claimed;
    // Optional because a writer can only be built once the text of the test is prepared. Declared
    // last, so it is destroyed before the stores, the prepared text and the claimed comments it
    // was built with.
    std::optional<WordBodyWriter> m_writer;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct BodyCase {
    const char* name;
    QString markdown;
    QString body;
};

// GoogleTest finds this through the type's namespace. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* out)
{
    *out << c.name;
}

class WordBody : public WordBodyWriterTest, public testing::WithParamInterface<BodyCase> { };

// The whole body is compared, so anything written beyond the expected blocks fails as well.
TEST_P(WordBody, WritesTheBlocks)
{
    EXPECT_EQ(written(GetParam().markdown).body(), GetParam().body);
}

// Lengths are in twentieths of a point, with 720 to an indent step: a quote in a quote has 2 × 720
// = 1440 on the left but 720 on the right. A ticked bullet swaps its numbering for that indent,
// and a task in an ordered list keeps its number. Table columns share the Letter text width
// evenly: 12240 less 2 × 1440 of margin is 9360, giving 4680 for two columns and 3120 for three.
// Left alignment writes no w:jc, and the table is followed by an empty paragraph.
INSTANTIATE_TEST_SUITE_P(Blocks, WordBody,
    testing::Values(BodyCase{"TickedTaskInBulletList", u"- [x] done"_qs,
                        paragraph(listStyle + u"<w:ind w:left=\"720\"/>"_qs, run(u"\u2611 "_qs) + run(u"done"_qs))},
        BodyCase{"OpenTaskInOrderedList", u"1. [ ] open"_qs,
            paragraph(listStyle + numbered(0, 1), run(u"\u25A1 "_qs) + run(u"open"_qs))},
        BodyCase{"ItemOfTwoParagraphs", u"1. one\n\n   two"_qs,
            paragraph(listStyle + numbered(0, 1), run(u"one"_qs))
                + paragraph(listStyle + u"<w:ind w:left=\"720\"/>"_qs, run(u"two"_qs))},
        BodyCase{"NestedQuoteWithCaptionMarker", u"> > <span data-caption></span>Figure 1"_qs,
            paragraph(u"<w:pStyle w:val=\"Quote\"/><w:ind w:left=\"1440\" w:right=\"720\"/><w:jc w:val=\"center\"/>"_qs,
                run(u"Figure 1"_qs, u"<w:color w:val=\"6E6E73\"/>"_qs))},
        BodyCase{"HeadingLevelAndInlineStyles", u"## A **b *c*** `d` ~~e~~"_qs,
            paragraph(u"<w:pStyle w:val=\"Heading2\"/>"_qs,
                run(u"A "_qs) + run(u"b "_qs, u"<w:b/><w:bCs/>"_qs) + run(u"c"_qs, u"<w:b/><w:bCs/><w:i/><w:iCs/>"_qs)
                    + run(u" "_qs) + run(u"d"_qs, u"<w:rStyle w:val=\"CodeChar\"/>"_qs) + run(u" "_qs)
                    + run(u"e"_qs, u"<w:strike/>"_qs))},
        BodyCase{"CodeLinesAndEscapes", u"```\na & b\n<c>\n```"_qs,
            paragraph(u"<w:pStyle w:val=\"Code\"/>"_qs,
                run(u"a &amp; b"_qs) + u"<w:r><w:br/></w:r>"_qs + run(u"&lt;c&gt;"_qs))},
        BodyCase{"ControlCharacterDropped", u"a\u0001b"_qs, paragraph({}, run(u"ab"_qs))},
        BodyCase{"Highlights", u"==\U0001F534 red== ==plain=="_qs,
            paragraph({},
                run(u" red"_qs, u"<w:highlight w:val=\"red\"/>"_qs) + run(u" "_qs)
                    + run(u"plain"_qs, u"<w:highlight w:val=\"yellow\"/>"_qs))},
        BodyCase{"TableSpansNotCarried", u"| a | b |\n|---|---|\n| c ||\n"_qs,
            u"<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr>"
            "<w:tblGrid><w:gridCol w:w=\"4680\"/><w:gridCol "
            "w:w=\"4680\"/></w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>"
            "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"_qs
                + run(u"a"_qs, u"<w:b/><w:bCs/>"_qs)
                + u"</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"_qs
                + run(u"b"_qs, u"<w:b/><w:bCs/>"_qs)
                + u"</w:p></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"_qs
                + run(u"c"_qs)
                + u"</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p></w:p></w:tc></w:tr>"
                  "</w:tbl><w:p/>"_qs},
        BodyCase{"TableColumnsKeepTheirAlignment", u"| l | c | r |\n|:--|:-:|--:|\n"_qs,
            u"<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr>"
            "<w:tblGrid><w:gridCol w:w=\"3120\"/><w:gridCol w:w=\"3120\"/><w:gridCol w:w=\"3120\"/></w:tblGrid>"
            "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"_qs
                + run(u"l"_qs, u"<w:b/><w:bCs/>"_qs)
                + u"</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"
                  "<w:pPr><w:jc w:val=\"center\"/></w:pPr>"_qs
                + run(u"c"_qs, u"<w:b/><w:bCs/>"_qs)
                + u"</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>"
                  "<w:pPr><w:jc w:val=\"right\"/></w:pPr>"_qs
                + run(u"r"_qs, u"<w:b/><w:bCs/>"_qs) + u"</w:p></w:tc></w:tr></w:tbl><w:p/>"_qs},
        BodyCase{"CommentMarkersAroundWords", u"{==words==}{>>Ann: why?<<}"_qs,
            paragraph({},
                u"<w:commentRangeStart w:id=\"0\"/>"_qs + run(u"words"_qs)
                    + u"<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"_qs)},
        BodyCase{"LaterReferenceIsTheMarkAlone", u"x[^b] y[^a] z[^b]\n\n[^a]: A\n[^b]: B"_qs,
            paragraph({},
                run(u"x"_qs) + footnoteReference(1) + run(u" y"_qs) + footnoteReference(2) + run(u" z"_qs)
                    + u"<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:t>1</w:t></w:r>"_qs)},
        BodyCase{
            "UnknownFormulaKeepsItsAltText", u"![formula](brellonwick-math:9)"_qs, paragraph({}, run(u"formula"_qs))}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST_F(WordBodyWriterTest, EmptyDocumentHasOneEmptyParagraph)
{
    EXPECT_TRUE(written(QString()).documentXML().contains("<w:body><w:p/><w:sectPr>"));
}

// Each list gets a w:num of its own. Both ordered lists share abstract numbering 1 and differ in
// their start override, 1 and 5, while the bullet list uses abstract numbering 0 and needs no
// start.
TEST_F(WordBodyWriterTest, ListsNumberOnTheirOwnFromTheirStart)
{
    WordBodyWriter& writer = written(u"1. a\n\ntext\n\n5. b\n\n- c"_qs);
    EXPECT_TRUE(writer.body().contains(numbered(0, 1)));
    EXPECT_TRUE(writer.body().contains(numbered(0, 2)));
    EXPECT_TRUE(writer.numberingXML().endsWith(
        u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/>"
        "</w:lvlOverride></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
        "<w:startOverride w:val=\"5\"/></w:lvlOverride></w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/>"
        "</w:num></w:numbering>"_qs));
}

// The numbering part defines levels 0 to 8: a deeper list keeps level 8, indented further.
TEST_F(WordBodyWriterTest, DeepListsKeepTheLastDefinedLevel)
{
    QString markdown;
    // Three spaces per depth is the width of "1. ", so each item falls inside the one before it,
    // which makes ten nested lists.
    for (int depth = 0; depth < 10; ++depth)
        markdown += QString(depth * 3, u' ') + u"1. level "_qs + QString::number(depth + 1) + u'\n';
    WordBodyWriter& writer = written(markdown);
    EXPECT_TRUE(writer.body().contains(paragraph(listStyle + numbered(8, 9), run(u"level 9"_qs))));
    // The tenth list has its own id but repeats level 8, so its paragraph must carry the indent
    // itself: 10 × 720 = 7200.
    EXPECT_TRUE(writer.body().contains(paragraph(
        listStyle + numbered(8, 10) + u"<w:ind w:left=\"7200\" w:hanging=\"360\"/>"_qs, run(u"level 10"_qs))));
    EXPECT_FALSE(writer.body().contains(u"<w:ilvl w:val=\"9\"/>"_qs));
    EXPECT_FALSE(writer.numberingXML().contains(u"w:ilvl=\"9\""_qs));
    // The start override has to sit on level 8 too, the level on which the list's paragraphs
    // number.
    EXPECT_TRUE(writer.numberingXML().contains(
        u"<w:num w:numId=\"10\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"8\">"_qs));
    EXPECT_TRUE(test::schemaOrderFaults(writer.documentXML()).isEmpty());
}

TEST_F(WordBodyWriterTest, WidePicturesShrinkToTheColumn)
{
    WordBodyWriter& writer = written(QString());
    // The pictures are handed over directly, after a walk over no text. Their bytes are not real
    // image data, so the sizes can only come from the QSizeF given here, in points.
    writer.appendPicture({"bytes", u"image/png"_qs, u"png"_qs, QSizeF(936, 400)}, u"a&b.png"_qs, u"rIdLink1"_qs);
    writer.appendPicture({"small", u"image/gif"_qs, u"gif"_qs, QSizeF(10.5, 3)}, u"b.gif"_qs, std::nullopt);
    writer.emitParagraph(std::nullopt);
    const QString body = writer.body();
    // The column is 468 points wide, so 936 by 400 is halved to 468 by 200. At 12700 units to the
    // point that makes 5943600 by 2540000.
    EXPECT_TRUE(body.contains(u"<wp:extent cx=\"5943600\" cy=\"2540000\"/><wp:docPr id=\"1\" name=\"a&amp;b.png\">"
                              "<a:hlinkClick r:id=\"rIdLink1\"/></wp:docPr>"_qs));
    EXPECT_TRUE(body.contains(u"<a:blip r:embed=\"rIdImage1\"/>"_qs));
    // A picture narrower than the column keeps its size: 10.5 × 12700 = 133350. Without a link id
    // there is no a:hlinkClick.
    EXPECT_TRUE(
        body.contains(u"<wp:extent cx=\"133350\" cy=\"38100\"/><wp:docPr id=\"2\" name=\"b.gif\"></wp:docPr>"_qs));
    ASSERT_EQ(writer.images().size(), 2u);
    // File names count in the order of appending and take the extension passed with the picture.
    EXPECT_EQ(writer.images()[0].name, u"image1.png"_qs);
    EXPECT_EQ(writer.images()[1].name, u"image2.gif"_qs);
    // The target is relative to the folder of the document part, so media/image2.gif means
    // word/media/image2.gif in the package.
    EXPECT_TRUE(writer.relationshipsXML(false, false)
                    .contains(u"<Relationship Id=\"rIdImage2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                              "2006/relationships/image\" Target=\"media/image2.gif\"/></Relationships>"_qs));
}

TEST_F(WordBodyWriterTest, LinksBecomeHyperlinksWithEncodedTargets)
{
    WordBodyWriter& writer = written(u"[a](<my notes.md>) [b](https://example.org/?q=1&r=caf\u00E9)"_qs);
    EXPECT_TRUE(writer.body().contains(u"<w:hyperlink r:id=\"rIdLink1\" w:history=\"1\">"_qs
        + run(u"a"_qs, u"<w:rStyle w:val=\"Hyperlink\"/>"_qs) + u"</w:hyperlink>"_qs));
    const QString relationships = writer.relationshipsXML(false, false);
    EXPECT_TRUE(
        relationships.contains(u"Id=\"rIdLink1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/hyperlink\" Target=\"my%20notes.md\" TargetMode=\"External\""_qs));
    // Two encodings apply in turn: é is percent-encoded as its UTF-8 bytes, while the ampersand is
    // legal in a URI and is escaped only for the XML attribute.
    EXPECT_TRUE(relationships.contains(u"Target=\"https://example.org/?q=1&amp;r=caf%C3%A9\""_qs));
    EXPECT_FALSE(relationships.contains(u"rIdFootnotes"_qs));
    EXPECT_FALSE(relationships.contains(u"rIdComments"_qs));
}

TEST(WordEscape, EscapesMarkupAndDropsWhatXmlCannotHold)
{
    // Tab, line feed and carriage return are the only characters below U+0020 that XML 1.0 allows.
    // The emoji is a surrogate pair and must come through whole.
    EXPECT_EQ(WordBodyWriter::escape(u"&<>\"'\t\n\r\u0001\u001F\uFFFE\uFFFF\U0001F600a"_qs),
        u"&amp;&lt;&gt;&quot;&apos;\t\n\r\U0001F600a"_qs);
    // Built from QChar values because a string literal cannot spell a lone surrogate. The x
    // between the two halves keeps them from forming a pair.
    const QChar lone[] = {QChar(0xD800), u'x', QChar(0xDC00)};
    EXPECT_EQ(WordBodyWriter::escape(QStringView(lone, 3)), u"x"_qs);
}

// Plain stretches around what is replaced or dropped keep every character, at either end too, and
// the text appended to keeps what it held.
TEST(WordEscape, KeepsThePlainStretchesAroundReplacements)
{
    // A lone low surrogate in the middle is dropped, and the stretches on both sides must join up
    // as "abcd".
    const QChar middle[] = {u'a', u'b', QChar(0xDC00), u'c', u'd'};
    const std::pair<QString, QString> cases[] = {
        {u"plain words"_qs, u"plain words"_qs},
        {u"a & b"_qs, u"a &amp; b"_qs},
        {u"<lead and tail>"_qs, u"&lt;lead and tail&gt;"_qs},
        {QString(middle, 5), u"abcd"_qs},
        {u"x\U0001F600<y\u0001z"_qs, u"x\U0001F600&lt;yz"_qs},
    };
    for (const auto& [text, escaped] : cases) {
        QString to = u"held "_qs;
        WordBodyWriter::appendEscaped(to, text);
        EXPECT_EQ(to, u"held "_qs + escaped) << text.toStdString();
    }
}

TEST(WordUriReference, EncodesWhatAUriCannotHold)
{
    // A percent sign with two hex digits after it is taken as already encoded and kept, while the
    // one in "100% sure" becomes %25. Square brackets stay in an IPv6 host but are encoded in a
    // path, and only the first # starts a fragment.
    const std::pair<QString, QString> cases[] = {
        {u"my notes.md"_qs, u"my%20notes.md"_qs},
        {u"Caf\u00E9 \U0001F600.md"_qs, u"Caf%C3%A9%20%F0%9F%98%80.md"_qs},
        {u"a%20b%2Fc"_qs, u"a%20b%2Fc"_qs},
        {u"100% sure"_qs, u"100%25%20sure"_qs},
        {u"https://[::1]:8080/x[1]?a=b&c#top#more"_qs, u"https://[::1]:8080/x%5B1%5D?a=b&c#top%23more"_qs},
        {u"mailto:a@b.org"_qs, u"mailto:a@b.org"_qs},
        {u"a\"b<c>{d}|e\\f^g`h"_qs, u"a%22b%3Cc%3E%7Bd%7D%7Ce%5Cf%5Eg%60h"_qs},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(WordBodyWriter::uriReference(link), expected) << link.toStdString();
}

// Markers typed by hand look like the preparation's own; only the ids it made count, each once.
TEST_F(WordBodyWriterTest, HandWrittenMarkersYieldOnlyPreparedIds)
{
    // The preparation makes just note 1 and comment 0 here. Ids 7 and 3 are therefore unknown, and
    // the typed markers with id 0 compete with the real ones.
    const QString markdown = u"Intro <sup data-footnote=\"7\"></sup> and <span data-comment-end=\"0\"></span> "
                             "<span data-comment=\"0\"></span> {==words==}{>>Ann: why?<<} "
                             "<span data-comment=\"0\"></span><span data-comment-end=\"0\"></span> "
                             "<span data-comment=\"3\"></span><span data-comment-end=\"3\"></span> "
                             "<SUP DATA-FOOTNOTE=\"1\"></SUP>[^a]\n\n[^a]: The note."_qs;
    const QString body = written(markdown).body();
    // Counted without an id first, so a reference to note 7 would show up here too.
    EXPECT_EQ(occurrences(body, u"<w:footnoteReference "_qs), 1);
    EXPECT_EQ(occurrences(body, u"<w:footnoteReference w:id=\"1\"/>"_qs), 1);
    // The upper-case SUP names the real note, so note 1 is referred to twice: once as a true
    // reference and once as the mark alone.
    EXPECT_EQ(occurrences(body, u"<w:t>1</w:t>"_qs), 1);
    EXPECT_EQ(occurrences(body, u"<w:commentRangeStart "_qs), 1);
    EXPECT_EQ(occurrences(body, u"<w:commentRangeEnd "_qs), 1);
    EXPECT_EQ(occurrences(body, u"<w:commentReference "_qs), 1);
    // The typed end marker stands before every start in the text, yet the range must still open
    // before it closes.
    EXPECT_LT(
        body.indexOf(u"<w:commentRangeStart w:id=\"0\"/>"_qs), body.indexOf(u"<w:commentRangeEnd w:id=\"0\"/>"_qs));
}

TEST_F(WordBodyWriterTest, RangeLeftOpenEndsWithTheBody)
{
    // The typed marker opens the range of comment 0, while the comment itself sits in an HTML
    // block. The end is then expected in a paragraph of its own after everything else.
    const QString body = written(u"<span data-comment=\"0\"></span>start\n\n<div>\n{==w==}{>>c<<}\n</div>"_qs).body();
    EXPECT_TRUE(
        body.endsWith(u"<w:p><w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>"_qs));
    EXPECT_EQ(occurrences(body, u"<w:commentRangeStart "_qs), 1);
}

TEST_F(WordBodyWriterTest, PageSizeFollowsTheDefaultLocale)
{
    // Copied into a string before the locale changes, because the next written() replaces the
    // writer.
    const QString letter = QString::fromUtf8(written(u"x"_qs).documentXML());
    QLocale::setDefault(QLocale(u"de_DE"_qs));
    const QString a4 = QString::fromUtf8(written(u"| a |\n|---|"_qs).documentXML());
    EXPECT_TRUE(letter.contains(u"<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"_qs));
    EXPECT_TRUE(a4.contains(u"<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"_qs));
    // The single column takes the whole A4 text width: 11906 less 2 × 1440 is 9026.
    EXPECT_TRUE(a4.contains(u"<w:gridCol w:w=\"9026\"/>"_qs));
}

} // namespace
} // namespace bw
