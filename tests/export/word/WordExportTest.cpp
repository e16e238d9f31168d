/*
 * Exports Markdown to a complete docx package, unzips it again and checks which parts it holds, in
 * what order, and how they refer to each other. The fixture's exported() makes that round trip,
 * and entry() picks one part from the result by name. Other tests call the comment writer and the
 * zip step directly, to reach dates, authors and errors that are easier to set up that way. The
 * last ones run the check for element order on small samples and then on the XML parts of larger
 * exports.
 */
#include "export/word/WordExport.h"

#include "../ExportTestFiles.h"
#include "../ExportTestStores.h"
#include "WordTestPackage.h"
#include "corpus/MarkdownCorpus.h"
#include "export/word/WordPackage.h"
#include "platform/FileError.h"
#include "support/QtPrinting.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace bw {
namespace {

using test::entry;
using test::unzipped;

// Keeps the order of the package, so comparing the result with a list checks the sequence of
// entries as well as their presence.
QStringList names(const std::vector<test::PackageEntry>& entries)
{
    QStringList list;
    for (const test::PackageEntry& entry : entries)
        list += entry.name;
    return list;
}

// The parts expected in every package, in package order. Notes, comments and pictures come after
// them.
const QStringList fixedEntries{u"[Content_Types].xml"_qs, u"_rels/.rels"_qs, u"word/document.xml"_qs,
    u"word/styles.xml"_qs, u"word/numbering.xml"_qs, u"word/_rels/document.xml.rels"_qs};

// The text goes in unescaped, so callers pass it as it should stand in the XML.
QString run(const QString& text, const QString& properties = {})
{
    return u"<w:r>"_qs + (properties.isEmpty() ? QString() : u"<w:rPr>"_qs + properties + u"</w:rPr>"_qs)
        + u"<w:t xml:space=\"preserve\">"_qs + text + u"</w:t></w:r>"_qs;
}

class WordExportTest : public testing::Test {
protected:
    // The document's URL matters only for relative picture paths, so tests without pictures leave
    // it empty.
    std::vector<test::PackageEntry> exported(const QString& markdown, const QUrl& document = {})
    {
        return unzipped(WordExport::docx(m_stores.stores, markdown, document, nullptr));
    }

    test::ExportTestStores m_stores;
};

TEST_F(WordExportTest, PlainDocumentHasSixEntriesAndNoNoteOrCommentParts)
{
    const auto entries = exported(u"# Title\n\nText."_qs);
    EXPECT_EQ(names(entries), fixedEntries);
    const QString types = QString::fromUtf8(entry(entries, u"[Content_Types].xml"_qs));
    // Leaving out the entries is not enough: a content type or relationship naming a part that is
    // not in the package would point at nothing.
    EXPECT_FALSE(types.contains(u"footnotes"_qs));
    EXPECT_FALSE(types.contains(u"comments"_qs));
    const QString relationships = QString::fromUtf8(entry(entries, u"word/_rels/document.xml.rels"_qs));
    EXPECT_FALSE(relationships.contains(u"footnotes"_qs));
    EXPECT_FALSE(relationships.contains(u"comments"_qs));
    // This can run over all entries because a document without pictures has only XML parts.
    for (const test::PackageEntry& part : entries)
        EXPECT_TRUE(part.data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"))
            << part.name.toStdString();
}

TEST_F(WordExportTest, NotesCommentsAndPicturesFollowInOrder)
{
    const QTemporaryDir folder;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath(u"p.png"_qs)));
    // The document file itself is never created. Its URL gives the folder in which p.png is looked
    // up.
    const QUrl document = QUrl::fromLocalFile(folder.filePath(u"doc.md"_qs));
    const auto entries = exported(u"A[^n] {==b==}{>>c<<}\n\n![p](p.png)\n\n[^n]: Note."_qs, document);
    const QStringList expected
        = fixedEntries + QStringList{u"word/footnotes.xml"_qs, u"word/comments.xml"_qs, u"word/media/image1.png"_qs};
    EXPECT_EQ(names(entries), expected);
    const QString types = QString::fromUtf8(entry(entries, u"[Content_Types].xml"_qs));
    EXPECT_LT(types.indexOf(u"/word/footnotes.xml"_qs), types.indexOf(u"/word/comments.xml"_qs));
    EXPECT_LT(types.indexOf(u"/word/comments.xml"_qs), types.indexOf(u"/word/document.xml"_qs));
    // Decoding the entry shows that the picture's binary data survives the zip round trip.
    EXPECT_EQ(QImage::fromData(entry(entries, u"word/media/image1.png"_qs)).size(), QSize(20, 10));
}

// LibreOffice refuses a package with a comment inside a note: a note's comments, replies and all,
// stand on the note's mark in the text, and the note keeps its words.
TEST_F(WordExportTest, CommentsInANoteStandOnItsMark)
{
    // Cy's comment in the body has id 0, and those in the note have 1 for Ann, 2 for Bob's reply
    // and 3 for Dee.
    const auto entries = exported(u"Text[^n] and {==body==}{>>Cy: here<<}.\n\n"
                                  "[^n]: A note {==with words==}{>>Ann (2024-05-01 09:30 +0000): in the note<<}"
                                  "{>>Bob: a reply<<} and {>>Dee: bare<<} end."_qs);
    const QString footnotes = QString::fromUtf8(entry(entries, u"word/footnotes.xml"_qs));
    EXPECT_FALSE(footnotes.contains(u"comment"_qs));
    EXPECT_TRUE(footnotes.contains(run(u"with words"_qs)));
    // Builds the closing half of the given comments, an end and a reference for each id. One arg()
    // call fills both places, as it replaces every %1.
    const auto ends = [](std::initializer_list<int> ids) {
        QString xml;
        for (const int id : ids)
            xml += u"<w:commentRangeEnd w:id=\"%1\"/><w:r><w:commentReference w:id=\"%1\"/></w:r>"_qs.arg(id);
        return xml;
    };
    const QString document = QString::fromUtf8(entry(entries, u"word/document.xml"_qs));
    // All three ranges open before the note's mark and close after it in the same order, so the
    // mark is the text they stand on.
    EXPECT_TRUE(document.contains(run(u"Text"_qs)
        + u"<w:commentRangeStart w:id=\"1\"/><w:commentRangeStart w:id=\"2\"/><w:commentRangeStart w:id=\"3\"/>"
          "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>"_qs
        + ends({1, 2, 3}) + run(u" and "_qs) + u"<w:commentRangeStart w:id=\"0\"/>"_qs + run(u"body"_qs) + ends({0})));
    const QString comments = QString::fromUtf8(entry(entries, u"word/comments.xml"_qs));
    // Only Ann's comment has a date, and only there is the name taken off the text. "Cy: here" has
    // none and keeps its name as part of the words.
    for (const QString& text : {u"Cy: here"_qs, u"in the note"_qs, u"Bob: a reply"_qs, u"Dee: bare"_qs})
        EXPECT_TRUE(comments.contains(run(text))) << text.toStdString();
}

// The expected note: its own mark, a run with a single space, then the given runs, all in one
// paragraph. The number is the same id the reference in the body uses.
QString noteElement(int number, const QString& runs)
{
    return u"<w:footnote w:id=\""_qs + QString::number(number)
        + u"\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr><w:rStyle "
          u"w:val=\"FootnoteReference\"/>"
          "</w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"_qs
        + runs + u"</w:p></w:footnote>"_qs;
}

// A note is one paragraph whatever it holds: links, formulas and pictures become its words.
TEST_F(WordExportTest, NotesAreOneParagraphOfPlainRuns)
{
    // Emphasis is kept as run properties, a link leaves its text, a formula its source with the
    // dollar signs and a picture its alternative text. No chart.png is needed for that.
    const auto entries = exported(u"One[^a] two[^b]\n\n"
                                  "[^a]: See *this* and [the site](https://example.org).\n"
                                  "[^b]: Mass $E=mc^2$ and ![a chart](chart.png) # not a heading"_qs);
    const QString footnotes = QString::fromUtf8(entry(entries, u"word/footnotes.xml"_qs));
    EXPECT_TRUE(footnotes.contains(noteElement(1,
        run(u"See "_qs) + run(u"this"_qs, u"<w:i/><w:iCs/>"_qs) + run(u" and "_qs) + run(u"the site"_qs)
            + run(u"."_qs))));
    EXPECT_TRUE(footnotes.contains(noteElement(2,
        run(u"Mass "_qs) + run(u"$E=mc^2$"_qs) + run(u" and "_qs) + run(u"a chart"_qs) + run(u" # not a heading"_qs))));
    // Links and pictures would need a relationships part belonging to the footnotes, and the
    // package has one for the document only.
    EXPECT_FALSE(footnotes.contains(u"hyperlink"_qs));
    EXPECT_FALSE(footnotes.contains(u"drawing"_qs));
    EXPECT_TRUE(
        footnotes.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes "_qs));
    // The two separators take ids -1 and 0, which is why real notes count from 1.
    EXPECT_TRUE(footnotes.contains(u"<w:footnote w:type=\"separator\" w:id=\"-1\">"_qs));
    EXPECT_TRUE(footnotes.contains(u"<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">"_qs));
}

TEST(WordComments, WritesAuthorsDatesAndOneRunPerLine)
{
    CommentThreads::Entry signedEntry;
    signedEntry.author = u"blue  Sky"_qs;
    // The zone is two hours ahead of UTC, so 11:30 must come out as 09:30Z.
    signedEntry.date = QDateTime(QDate(2024, 5, 1), QTime(11, 30), QTimeZone(7200));
    signedEntry.text = u"First *line*\nsecond\tpart & more"_qs;
    CommentThreads::Entry bare;
    bare.text = u"x"_qs;
    const QString xml = WordExport::commentsXML({{0, signedEntry}, {4, bare}});
    // The initials take the first letter of each word with its case, and the double space adds
    // none. Emphasis marks are dropped, a line break gets a run of its own, and a tab splits the
    // text inside one run.
    EXPECT_TRUE(xml.contains(
        u"<w:comment w:id=\"0\" w:author=\"blue  Sky\" w:initials=\"bS\" w:date=\"2024-05-01T09:30:00Z\"><w:p>"
        "<w:r><w:annotationRef/></w:r><w:r><w:t xml:space=\"preserve\">First line</w:t></w:r><w:r><w:br/></w:r>"
        "<w:r><w:t xml:space=\"preserve\">second</w:t><w:tab/><w:t xml:space=\"preserve\">part &amp; more</w:t></w:r>"
        "</w:p></w:comment>"_qs));
    // The id is the one passed in, not the position in the list. Without a date the attribute is
    // left out, while an empty author and initials are still written.
    EXPECT_TRUE(
        xml.contains(u"<w:comment w:id=\"4\" w:author=\"\" w:initials=\"\"><w:p><w:r><w:annotationRef/></w:r>"_qs
            + run(u"x"_qs) + u"</w:p></w:comment></w:comments>"_qs));
}

TEST(WordPackage, EmptyArchiveIsTheGenericWriteError)
{
    try {
        // An archive without entries has to throw. FAIL() is reached only if the call returns.
        WordPackage::zipped({});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::fileWriteUnknown);
    }
}

TEST(WordPackage, ArchiveErrorsCarryLibzipsMessage)
{
    try {
        // The same name twice makes libzip refuse the second entry.
        WordPackage::zipped({{u"a.xml"_qs, "1"}, {u"a.xml"_qs, "2"}});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::fileWriteUnknown);
        // The code is the same as for an empty archive, so only the message tells the two apart.
        EXPECT_TRUE(error.message().contains(u"already exists"_qs)) << error.message().toStdString();
    }
}

TEST(WordPackage, KeepsOrderAndUtf8Names)
{
    // The names are given out of alphabetical order to show that nothing sorts them, and with
    // letters beyond ASCII in both folder and file name.
    const auto entries = unzipped(WordPackage::zipped({{u"z.xml"_qs, "zz"}, {u"m\u00E9dia/\u00E4.png"_qs, "x"}}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, u"z.xml"_qs);
    EXPECT_EQ(entries[1].name, u"m\u00E9dia/\u00E4.png"_qs);
    EXPECT_EQ(entries[1].data, "x");
}

// The check the reader tests run on every part must itself see a property out of sequence.
TEST(WordSchemaOrder, SeesPropertiesOutOfSequence)
{
    // Left open on purpose: each sample adds its content and the closing tag. The namespace has to
    // be declared for the w: prefix to be valid.
    const QByteArray wrapper = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    EXPECT_TRUE(test::schemaOrderFaults(wrapper
        + "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/><w:ind w:left=\"1440\"/><w:jc "
          "w:val=\"center\"/></w:pPr></w:p></w:document>")
                    .isEmpty());
    // The same three properties as above with w:jc and w:ind swapped, which must count as exactly
    // one fault.
    EXPECT_EQ(test::schemaOrderFaults(wrapper
                  + "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/><w:jc w:val=\"center\"/><w:ind "
                    "w:left=\"1440\"/></w:pPr></w:p></w:document>")
                  .size(),
        1);
    // Runs and tables have sequences of their own: w:b goes before w:i, and w:tblStyle before
    // w:tblW.
    EXPECT_EQ(test::schemaOrderFaults(wrapper + "<w:r><w:rPr><w:i/><w:b/></w:rPr></w:r></w:document>").size(), 1);
    EXPECT_EQ(test::schemaOrderFaults(wrapper + "<w:tbl><w:tblPr><w:tblW/><w:tblStyle/></w:tblPr></w:tbl></w:document>")
                  .size(),
        1);
}

// Every part of every reader fixture (the quotes hold a caption marker typed into a nested quote)
// and of the 100 KB corpus.
TEST_F(WordExportTest, PartsKeepTheSchemaOrder)
{
    QStringList texts{MarkdownCorpus::generated(100 * 1024)};
    for (const char* fixture : {"structure", "quotes", "pictures", "notes", "media"})
        texts += QString::fromUtf8(
            test::contents(test::fixturePath(u"export/word/%1/input.md"_qs.arg(QLatin1String(fixture)))));
    for (const QString& text : texts) {
        for (const test::PackageEntry& part : exported(text)) {
            // Media entries are pictures, not XML, so the check cannot read them.
            if (!part.name.startsWith(u"word/media/"_qs)) {
                // Comparing with an empty list, rather than asking isEmpty(), prints the faults
                // themselves when it fails. The first 40 characters of the text show which input
                // was at work.
                EXPECT_EQ(test::schemaOrderFaults(part.data), QStringList()) << part.name.toStdString() << "\n"
                                                                             << text.left(40).toStdString();
            }
        }
    }
}

} // namespace
} // namespace bw
