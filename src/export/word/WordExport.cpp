/*
 * Turns Markdown text into the bytes of a Word package. The text is prepared first, then each
 * footnote runs through a note-mode body writer of its own, and the main text through one more
 * writer that is given the comments found in the notes. Writers share one set of claimed comment
 * ids and the export stores, so the order in which they run affects the result. The body's XML,
 * numbering, relationships and images are read only after its walk has finished. Around them go a
 * fixed style sheet, built once per process, and the footnote and comment parts when there is
 * something to put in them.
 */
#include "export/word/WordExport.h"

#include "document/markdown/MarkdownParser.h"
#include "export/DocumentExport.h"
#include "export/ExportPreparation.h"
#include "export/word/WordBodyWriter.h"
#include "export/word/WordNamespaces.h"
#include "export/word/WordPackage.h"
#include "export/word/WordParagraphProperties.h"
#include "text/CharacterSets.h"

#include <QStringList>

namespace bw {

namespace {

using Properties = WordParagraphProperties;

// One entry of the style sheet. Entries are filled by position, so a new or moved field shifts the
// values in every brace list below. The char pointers are not owned and must point at text that
// outlives the entry; string literals and static arrays do.
struct Style {
    const char* type;
    bool isDefault = false;
    const char* id;
    const char* name;
    const char* basedOn = nullptr;
    const char* next = nullptr;
    // uiPriority, semiHidden and qFormat, in the schema's order.
    QString other;
    // An object that renders its own wrapper, whereas the run and table texts below hold only
    // inner elements and get their w:rPr and w:tblPr in styleXML.
    Properties paragraph;
    QString run;
    QString table;
};

// Null means the element is left out, which is how a style goes without a parent or a successor.
// The value is not escaped, so it has to be free of markup characters.
QString element(const char* name, const char* value)
{
    return value ? QStringLiteral("<w:%1 w:val=\"%2\"/>").arg(QLatin1String(name), QLatin1String(value)) : QString();
}

// The schema fixes the sequence of children: name, basedOn, next, the priority and visibility
// elements, then paragraph, run and table properties. Reordering the pieces would make the style
// sheet invalid. Empty run and table texts produce no wrapper.
QString styleXML(const Style& style)
{
    return QStringLiteral("<w:style w:type=\"%1\"").arg(QLatin1String(style.type))
        + (style.isDefault ? QStringLiteral(" w:default=\"1\"") : QString())
        + QStringLiteral(" w:styleId=\"%1\">").arg(QLatin1String(style.id)) + element("name", style.name)
        + element("basedOn", style.basedOn) + element("next", style.next) + style.other + style.paragraph.xml()
        + (style.run.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + style.run + QStringLiteral("</w:rPr>"))
        + (style.table.isEmpty() ? QString() : QStringLiteral("<w:tblPr>") + style.table + QStringLiteral("</w:tblPr>"))
        + QStringLiteral("</w:style>");
}

// Line spacing counts in 240ths of a line, so 240 is exactly one line and replaces the document
// default of 276, which is 1.15 lines. The space after is in twentieths of a point: 160 is 8
// points.
Properties::Spacing singleLines(std::optional<int> after)
{
    return {std::nullopt, after, 240};
}

// Shared by the code paragraph style and the inline code style so that both look the same. Sizes
// are in half points, so 20 is 10 points; szCs repeats the size for complex scripts.
QString courier()
{
    return QStringLiteral(
        "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/><w:sz w:val=\"20\"/>"
        "<w:szCs w:val=\"20\"/>");
}

std::vector<Style> headingStyles()
{
    // Size in half points, space before in twentieths of a point: the first heading's 40 and 360
    // mean 20 points of text with 18 points above it.
    struct Size {
        int size;
        int before;
    };
    static constexpr Size sizes[] = {{40, 360}, {32, 240}, {28, 240}, {24, 240}, {22, 240}, {22, 240}};
    // Static because each style keeps only a pointer into these arrays, and the styles are still
    // read after this function has returned.
    static const QByteArray ids[] = {"Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6"};
    static const QByteArray names[] = {"heading 1", "heading 2", "heading 3", "heading 4", "heading 5", "heading 6"};
    std::vector<Style> headings;
    for (int level = 0; level < 6; ++level) {
        Style heading{"paragraph", false, ids[level].constData(), names[level].constData(), "Normal", "Normal",
            QStringLiteral("<w:uiPriority w:val=\"9\"/><w:qFormat/>"), {}, {}, {}};
        // Keeps a heading on the same page as the paragraph after it, so that it does not end a
        // page alone; keepLines stops the heading itself from splitting.
        heading.paragraph.keepNext = true;
        heading.paragraph.keepLines = true;
        heading.paragraph.spacing = Properties::Spacing{sizes[level].before, 80, std::nullopt};
        // Outline levels count from 0, so Heading1 has level 0 and Heading6 level 5.
        heading.paragraph.outlineLevel = level;
        heading.run = QStringLiteral("<w:b/><w:bCs/><w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(sizes[level].size);
        headings.push_back(heading);
    }
    return headings;
}

// Other parts refer to these styles by id, as footnoteXML does with FootnoteText and
// FootnoteReference, so an id can be changed only together with its users. Normal and
// DefaultParagraphFont are the defaults and the roots that the other paragraph and character
// styles build on.
std::vector<Style> allStyles()
{
    const QString priority99 = QStringLiteral("<w:uiPriority w:val=\"99\"/>");
    const QString qFormat = QStringLiteral("<w:qFormat/>");
    std::vector<Style> styles{
        {"paragraph", true, "Normal", "Normal", nullptr, nullptr, qFormat, {}, {}, {}},
        {"character", true, "DefaultParagraphFont", "Default Paragraph Font", nullptr, nullptr,
            QStringLiteral("<w:uiPriority w:val=\"1\"/><w:semiHidden/>"), {}, {}, {}},
    };
    for (const Style& heading : headingStyles())
        styles.push_back(heading);

    Style quote{"paragraph", false, "Quote", "Quote", "Normal", "Normal", qFormat, {}, {}, {}};
    // Border widths are in eighths of a point, so 18 draws a bar of 2.25 points; the gap to the
    // text, 8, is in whole points.
    quote.paragraph.borders = QStringLiteral("<w:left w:val=\"single\" w:sz=\"18\" w:space=\"8\" w:color=\"BFBFBF\"/>");
    // 720 twentieths of a point are 36 points, half an inch.
    quote.paragraph.indent = Properties::Indent{720, 720, std::nullopt};
    quote.run = QStringLiteral("<w:i/><w:iCs/><w:color w:val=\"595959\"/>");
    styles.push_back(quote);

    Style listParagraph{"paragraph", false, "ListParagraph", "List Paragraph", "Normal", nullptr, qFormat, {}, {}, {}};
    listParagraph.paragraph.indent = Properties::Indent{720, std::nullopt, std::nullopt};
    // Drops the space between neighbouring paragraphs of this same style: items sit close together
    // while the list keeps its distance from the text after it.
    listParagraph.paragraph.contextualSpacing = true;
    styles.push_back(listParagraph);

    Style code{"paragraph", false, "Code", "Code", "Normal", "Normal", qFormat, {}, courier(), {}};
    code.paragraph.shadingFill = QStringLiteral("F2F2F2");
    code.paragraph.spacing = singleLines(160);
    styles.push_back(code);

    styles.push_back(
        {"character", false, "CodeChar", "Inline Code", "DefaultParagraphFont", nullptr, {}, {}, courier(), {}});
    styles.push_back({"character", false, "Hyperlink", "Hyperlink", "DefaultParagraphFont", nullptr, priority99, {},
        QStringLiteral("<w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/>"), {}});

    Style footnoteText{"paragraph", false, "FootnoteText", "footnote text", "Normal", nullptr, priority99, {},
        QStringLiteral("<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"), {}};
    footnoteText.paragraph.spacing = singleLines(0);
    styles.push_back(footnoteText);

    styles.push_back({"character", false, "FootnoteReference", "footnote reference", "DefaultParagraphFont", nullptr,
        priority99, {}, QStringLiteral("<w:vertAlign w:val=\"superscript\"/>"), {}});

    Style tableGrid{"table", false, "TableGrid", "Table Grid", nullptr, nullptr, {}, {}, {}, {}};
    // The document defaults put 160 after a paragraph, and Normal sets no spacing of its own, so
    // this zero takes effect in cells and keeps rows from growing by that space.
    tableGrid.paragraph.spacing = singleLines(0);
    QString borders;
    // The sides are listed in the order the schema demands. A width of 4 eighths gives lines of
    // half a point.
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>")
                       .arg(QLatin1String(side));
    tableGrid.table = QStringLiteral("<w:tblBorders>") + borders
        + QStringLiteral("</w:tblBorders><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" "
                         "w:type=\"dxa\"/></w:tblCellMar>");
    styles.push_back(tableGrid);
    return styles;
}

// Takes the first character of each word with its case kept: "first second" gives "fs", and an
// empty author gives an empty text. Skipping empty parts guarantees that front() has a character
// to read even with doubled spaces. A leading surrogate pair is taken as two units, since half of
// one is not valid text.
QString initials(const QString& author)
{
    QString letters;
    for (const QString& word : author.split(u' ', Qt::SkipEmptyParts))
        letters += word.left(word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1);
    return letters;
}

// One run per line with breaks between, and tabs as tab elements: line breaks inside one text
// element read as spaces.
QString commentRuns(const QString& text)
{
    // Traced on "a", tab, "b", newline, "c": the first line becomes one run holding a, a tab
    // element and b, then comes a run with only a break, then a run with c. Empty lines are kept
    // by the split and yield a run with empty text, so blank lines survive as consecutive breaks.
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        QStringList pieces;
        for (const QString& piece : line.split(u'\t'))
            pieces += QStringLiteral("<w:t xml:space=\"preserve\">") + WordBodyWriter::escape(piece)
                + QStringLiteral("</w:t>");
        lines += QStringLiteral("<w:r>") + pieces.join(QStringLiteral("<w:tab/>")) + QStringLiteral("</w:r>");
    }
    return lines.join(QStringLiteral("<w:r><w:br/></w:r>"));
}

// Overrides the default space after and line height, so that the separator lines take no more room
// than a single line.
const QString separatorProperties
    = QStringLiteral("<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>");

// The two separators occupy the ids -1 and 0, so note numbers have to start at 1 to stay unique.
// The notes arrive as finished XML from footnoteXML and are inserted unescaped.
QString footnotesXML(const QString& notes)
{
    return WordNamespaces::xmlDeclaration + QStringLiteral("<w:footnotes xmlns:w=\"") + WordNamespaces::w
        + QStringLiteral("\" xmlns:r=\"") + WordNamespaces::r
        + QStringLiteral("\"><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p>") + separatorProperties
        + QStringLiteral(
            "<w:r><w:separator/></w:r></w:p></w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p>")
        + separatorProperties + QStringLiteral("<w:r><w:continuationSeparator/></w:r></w:p></w:footnote>") + notes
        + QStringLiteral("</w:footnotes>");
}

// The entry point of the package: a reader finds the main document through this relationship, so
// its target has to match the entry name used in docx.
QString packageRelationships()
{
    return WordNamespaces::xmlDeclaration + QStringLiteral("<Relationships xmlns=\"")
        + WordNamespaces::packageRelationships + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"")
        + WordNamespaces::relationshipType(QStringLiteral("officeDocument"))
        + QStringLiteral("\" Target=\"word/document.xml\"/></Relationships>");
}

} // namespace

// Rendered on the first call and kept for the life of the program, so the returned reference stays
// valid. The text does not depend on the document being exported.
const QString& WordExport::styles()
{
    static const QString part = [] {
        // Defaults for whatever a style leaves unset: 11 point text (22 half points), 8 points
        // after a paragraph and 1.15 lines (276 / 240).
        QString xml = WordNamespaces::xmlDeclaration + QStringLiteral("<w:styles xmlns:w=\"") + WordNamespaces::w
            + QStringLiteral(
                "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" "
                "w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"
                "<w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" "
                "w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>");
        for (const Style& style : allStyles())
            xml += styleXML(style);
        return xml + QStringLiteral("</w:styles>");
    }();
    return part;
}

// The flags must agree with the parts really packed, because an override names a part that has to
// exist. Pictures are typed by extension alone, so a new image format needs a default here as
// well.
QString WordExport::contentTypes(bool footnotes, bool comments)
{
    const auto defaultType = [](const char* extension, const char* type) {
        return QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>")
            .arg(QLatin1String(extension), QLatin1String(type));
    };
    const auto override = [](const char* part, const char* kind) {
        return QStringLiteral(
            "<Override PartName=\"/word/%1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
            "wordprocessingml.%2+xml\"/>")
            .arg(QLatin1String(part), QLatin1String(kind));
    };
    return WordNamespaces::xmlDeclaration + QStringLiteral("<Types xmlns=\"") + WordNamespaces::contentTypes
        + QStringLiteral("\">") + defaultType("rels", "application/vnd.openxmlformats-package.relationships+xml")
        + defaultType("xml", "application/xml") + defaultType("png", "image/png") + defaultType("jpeg", "image/jpeg")
        + defaultType("jpg", "image/jpeg") + defaultType("gif", "image/gif")
        + (footnotes ? override("footnotes", "footnotes") : QString())
        + (comments ? override("comments", "comments") : QString()) + override("document", "document.main")
        + override("styles", "styles") + override("numbering", "numbering") + QStringLiteral("</Types>");
}

QString WordExport::commentsXML(const std::vector<PreparedExport::Comment>& comments)
{
    QString xml = WordNamespaces::xmlDeclaration + QStringLiteral("<w:comments xmlns:w=\"") + WordNamespaces::w
        + QStringLiteral("\">");
    for (const auto& [id, entry] : comments) {
        const QString author = entry.author.value_or(QString());
        // Converted to UTC first, which makes the ISO text end in Z and name one moment regardless
        // of the local zone. A comment without a date gets no attribute at all.
        const QString date
            = entry.date ? QStringLiteral(" w:date=\"") + entry.date->toUTC().toString(Qt::ISODate) + u'"' : QString();
        // Trimmed before the split into runs, since a newline at either end would otherwise show
        // as an empty line in the comment.
        const QString text = CharacterSets::trimmedWhitespaceAndNewlines(DocumentExport::plainText(entry.text));
        // The id is filled in before anything else is joined on, so a "%1" in the author's name or
        // the comment stays as written.
        xml += QStringLiteral("<w:comment w:id=\"%1\" w:author=\"").arg(id) + WordBodyWriter::escape(author)
            + QStringLiteral("\" w:initials=\"") + WordBodyWriter::escape(initials(author)) + u'"' + date
            + QStringLiteral("><w:p><w:r><w:annotationRef/></w:r>") + commentRuns(text)
            + QStringLiteral("</w:p></w:comment>");
    }
    return xml + QStringLiteral("</w:comments>");
}

// Wraps a note's runs in one paragraph that opens with the note's own mark and a space. The number
// is substituted before the runs are appended, so a "%1" inside the note's text is left alone.
QString WordExport::footnoteXML(int number, const QString& runs)
{
    return QStringLiteral(
               "<w:footnote w:id=\"%1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
               "<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> "
               "</w:t></w:r>")
               .arg(number)
        + runs + QStringLiteral("</w:p></w:footnote>");
}

QByteArray WordExport::docx(
    ExportStores& stores, const QString& text, const QUrl& document, ExportAssets* assets, QStringList* leftOut)
{
    const PreparedExport prepared = ExportPreparation::prepare(text, ExportTarget::word, document);
    // Declared ahead of the writers because each keeps a reference to it. Ids claimed while
    // writing one note stay claimed for later notes and for the body.
    WordBodyWriter::ClaimedComments claimed;
    // The notes come first: the body anchors their comments on their marks.
    QString notes;
    std::map<int, std::vector<int>> noteComments;
    for (const PreparedExport::Note& note : prepared.notes) {
        WordBodyWriter writer(prepared, stores, nullptr, true, claimed);
        writer.visit(*MarkdownParser::parse(note.text));
        writer.finish();
        // Joins both texts because runs not yet closed into a paragraph are absent from body();
        // finish() has to come first so that whatever it adds is included.
        notes += footnoteXML(note.number, writer.body() + writer.runs());
        noteComments.emplace(note.number, writer.noteComments());
    }

    WordBodyWriter body(prepared, stores, assets, false, claimed);
    // Has to precede the visit: the comments are placed when the walk meets a note's mark, and
    // marks already written would go without them.
    body.anchorNoteComments(std::move(noteComments));
    body.visit(*MarkdownParser::parse(prepared.markdown));
    body.finish();
    if (leftOut)
        *leftOut = body.leftOut();

    // Computed once and used for the content types, the relationships and the entries alike, so
    // that the three cannot disagree about which optional parts exist.
    const bool footnotes = !prepared.notes.empty();
    const bool comments = !prepared.comments.empty();
    std::vector<WordPackage::Entry> entries{
        {QStringLiteral("[Content_Types].xml"), contentTypes(footnotes, comments).toUtf8()},
        {QStringLiteral("_rels/.rels"), packageRelationships().toUtf8()},
        {QStringLiteral("word/document.xml"), body.documentXML()},
        {QStringLiteral("word/styles.xml"), styles().toUtf8()},
        {QStringLiteral("word/numbering.xml"), body.numberingXML().toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"), body.relationshipsXML(footnotes, comments).toUtf8()},
    };
    if (footnotes)
        entries.push_back({QStringLiteral("word/footnotes.xml"), footnotesXML(notes).toUtf8()});
    if (comments)
        entries.push_back({QStringLiteral("word/comments.xml"), commentsXML(prepared.comments).toUtf8()});
    // Only the body's pictures are packed, as writers in note mode produce none.
    for (const WordBodyWriter::Image& image : body.images())
        entries.push_back({QStringLiteral("word/media/") + image.name, image.data, true});
    return WordPackage::zipped(entries);
}

} // namespace bw
