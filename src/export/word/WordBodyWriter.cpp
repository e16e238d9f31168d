/*
 * Turns a Markdown tree into the XML of a Word document's body, with the numbering and
 * relationships that the body refers to. Inline nodes add runs to m_runs, and block nodes close
 * those runs into paragraphs or table rows in m_body. Lists, links and pictures are recorded as
 * they are met, and their place in the record gives the id written in the body, so the numbering
 * and relationships are complete only after the last visit. finish belongs between that visit and
 * documentXML, as it closes the comment ranges still open. A writer for a note follows the same
 * walk but gives bare runs, without paragraphs, tables, pictures or links.
 */
#include "export/word/WordBodyWriter.h"

#include "document/markdown/MarkdownNode.h"
#include "export/DeepNesting.h"
#include "export/ExportAssets.h"
#include "export/ExportStores.h"
#include "export/LinkSafety.h"
#include "export/word/WordNamespaces.h"
#include "export/word/WordParagraphProperties.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaKind.h"
#include "rendering/MediaStore.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Indents are in twentieths of a point: 720 is half an inch and 360 a quarter.
constexpr int indentStep = 720;
constexpr int hangingIndent = 360;
// Pictures wider than the text column of a Letter page with inch margins shrink to it.
constexpr qreal widestPicture = 468;
// Drawings are measured in English Metric Units, 914400 to the inch and so 12700 to the point.
constexpr qreal emuPerPoint = 12700;
constexpr qreal formulaFontSize = 14;

const QString lineBreakRun = QStringLiteral("<w:r><w:br/></w:r>");
const QString mathScheme = QStringLiteral("brellonwick-math:");

// The text must be escaped beforehand. Without xml:space="preserve" Word would drop the spaces at
// either end of the run, and words in neighbouring runs would join.
QString textRun(const QString& escaped)
{
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + escaped + QStringLiteral("</w:t></w:r>");
}

// The number that follows the prefix at the start of the text, when one does.
std::optional<int> markerNumber(const QString& html, QStringView prefix)
{
    if (!html.startsWith(prefix))
        return std::nullopt;
    qsizetype end = prefix.size();
    // isDigit also accepts the digits of other scripts, hence the ASCII bound. In <sup
    // data-footnote="12"> the loop stops at the quote after 12.
    while (end < html.size() && html[end].isDigit() && html[end].unicode() < 128)
        ++end;
    bool ok = false;
    // No digits at all, or a number too large for an int, leaves ok false and counts as no marker.
    const int number = QStringView(html).mid(prefix.size(), end - prefix.size()).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The Word highlight colour closest to each of the export's highlight backgrounds.
QString highlightColour(const QString& html)
{
    static const std::pair<const char16_t*, const char*> colours[] = {
        {u"#ffb8b8", "red"},
        {u"#ffd2a0", "darkYellow"},
        {u"#ffe270", "yellow"},
        {u"#bdedb5", "green"},
        {u"#bad8ff", "cyan"},
        {u"#e2ccff", "magenta"},
    };
    for (const auto& [background, name] : colours) {
        // The comparison is case-sensitive: it relies on writeInlineHtml having lowered the tag's
        // case.
        if (html.contains(QStringView(background)))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("yellow");
}

// "%" is not in the list, because whether it may stand depends on the two characters after it,
// which uriReference checks.
bool isUriCharacter(char16_t c)
{
    static const QByteArray allowed = QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || (c < 128 && allowed.contains(char(c)));
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString percentEncoded(QStringView text)
{
    QString encoded;
    // The UTF-8 bytes are encoded one by one, so "é" becomes "%C3%A9". The cast through quint8
    // keeps bytes above 127 from turning into huge numbers where char is signed.
    for (const char byte : text.toUtf8())
        encoded += QStringLiteral("%%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
    return encoded;
}

// "[" and "]" may stand only around an IP literal host, and "#" only once: elsewhere they are
// encoded too.
qsizetype hostEnd(const QString& link)
{
    const qsizetype authority = link.indexOf(QStringLiteral("://"));
    if (authority < 0)
        return 0;
    qsizetype end = authority + 3;
    while (end < link.size() && link[end] != u'/' && link[end] != u'?' && link[end] != u'#')
        ++end;
    return end;
}

// In twentieths of a point: US Letter where the default locale measures in US units, else A4.
QSize pageSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QSize(12240, 15840) : QSize(11906, 16838);
}

// Between the page margins of an inch.
int textWidth()
{
    return pageSize().width() - 2 * 1440;
}

QString lastPathComponent(const QUrl& url)
{
    // A URL that ends in a slash has no file name, and is then named by its whole text.
    const QString name = url.fileName();
    return name.isEmpty() ? url.toString() : name;
}

// The nine levels of the bullet or the numbered list definition.
QString numberingLevels(bool numbered)
{
    static const char16_t* const bullets[] = {u"\u2022", u"\u25E6", u"\u25AA"};
    QString levels;
    for (int i = 0; i <= WordBodyWriter::deepestNumberingLevel; ++i) {
        WordParagraphProperties properties;
        properties.indent = WordParagraphProperties::Indent{(i + 1) * indentStep, std::nullopt, hangingIndent};
        // The doubled sign leaves Word's own placeholder behind: level 0 gives "%1.", level 1
        // "%2.", each standing for the number counted at that level. Bullets repeat after three
        // levels.
        const QString text = numbered ? QStringLiteral("%%1.").arg(i + 1) : QString::fromUtf16(bullets[i % 3]);
        // Once the level's text is in, this string must not go through arg again, since the
        // placeholder in the text would be filled in as well. The rest is therefore joined on.
        levels += QStringLiteral(
                      "<w:lvl w:ilvl=\"%1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"%2\"/><w:lvlText w:val=\"%3\"/>"
                      "<w:lvlJc w:val=\"left\"/>")
                      .arg(i)
                      .arg(numbered ? QStringLiteral("decimal") : QStringLiteral("bullet"), text)
            + properties.xml()
            + (numbered ? QString()
                        : QStringLiteral(
                            "<w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:hint=\"default\"/></w:rPr>"))
            + QStringLiteral("</w:lvl>");
    }
    return levels;
}

} // namespace

WordBodyWriter::WordBodyWriter(const PreparedExport& prepared, ExportStores& stores, ExportAssets* assets, bool inNote,
    ClaimedComments& claimedComments)
    : m_prepared(prepared)
    , m_stores(stores)
    , m_assets(inNote ? nullptr : assets)
    , m_sources(prepared.document)
    , m_inNote(inNote)
    , m_claimedComments(claimedComments)
{
    // Grown piece by piece, a long document's body would be moved again with every doubling.
    if (!inNote)
        m_body.reserve(3 * prepared.markdown.size());
}

QString WordBodyWriter::escape(QStringView text)
{
    QString escaped;
    appendEscaped(escaped, text);
    return escaped;
}

// Characters that stand as they are go over in stretches: a long document's text is nearly all
// such.
void WordBodyWriter::appendEscaped(QString& to, QStringView text)
{
    to.reserve(to.size() + text.size());
    // plain marks where the stretch not yet copied begins. For "a&b" the flush at index 1 copies
    // "a", plain moves to 2, "&amp;" is added, and the last flush copies "b".
    qsizetype plain = 0;
    const auto flush = [&](qsizetype end) {
        if (end > plain)
            to += text.mid(plain, end - plain);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A proper surrogate pair is one valid character and stays in the stretch. A half without
        // its partner falls through to the test below and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        const bool kept = (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r') && !c.isSurrogate() && u != 0xFFFE
            && u != 0xFFFF && u != u'&' && u != u'<' && u != u'>' && u != u'"' && u != u'\'';
        if (kept)
            continue;
        flush(i);
        plain = i + 1;
        switch (u) {
        case u'&':
            to += QStringLiteral("&amp;");
            break;
        case u'<':
            to += QStringLiteral("&lt;");
            break;
        case u'>':
            to += QStringLiteral("&gt;");
            break;
        case u'"':
            to += QStringLiteral("&quot;");
            break;
        case u'\'':
            to += QStringLiteral("&apos;");
            break;
        // What is left are the characters XML 1.0 forbids, such as most control codes. They are
        // dropped, because even a numeric reference to one would make the whole part unreadable.
        default:
            break;
        }
    }
    flush(text.size());
}

// Makes a valid URI reference while leaving the escapes already in the link alone: "a b%20c%"
// becomes "a%20b%20c%25", where only the "%" without two hex digits after it is encoded.
QString WordBodyWriter::uriReference(const QString& link)
{
    const qsizetype host = hostEnd(link);
    bool fragment = false;
    QString encoded;
    for (qsizetype i = 0; i < link.size(); ++i) {
        const char16_t c = link[i].unicode();
        const bool validEscape = c == u'%' && i + 2 < link.size() && isHexDigit(link[i + 1]) && isHexDigit(link[i + 2]);
        const bool misplaced = ((c == u'[' || c == u']') && i >= host) || (c == u'#' && fragment);
        if (validEscape || (isUriCharacter(c) && !misplaced)) {
            encoded += QChar(c);
        } else {
            // Both halves of a surrogate pair are encoded together, since UTF-8 has no form for
            // one half. The index then skips the second.
            const qsizetype length
                = QChar::isHighSurrogate(c) && i + 1 < link.size() && link[i + 1].isLowSurrogate() ? 2 : 1;
            encoded += percentEncoded(QStringView(link).mid(i, length));
            i += length - 1;
        }
        // Set only after the character is written, so the first "#" passes and later ones do not:
        // "a#b#c" becomes "a#b%23c".
        fragment = fragment || c == u'#';
    }
    return encoded;
}

void WordBodyWriter::visit(const MarkdownNode& node)
{
    // Where DeepNesting asks for it, the node's text is written without visiting its children, so
    // the recursion ends here and the formatting, links and lists inside are lost.
    if (DeepNesting::writesFlat(node, m_depth)) {
        writeFlat(node);
        return;
    }
    switch (node.kind()) {
    case MarkdownNodeKind::paragraph:
        // The children come first, because they fill m_runs, which emitParagraph then wraps and
        // empties. Headings work the same way.
        visitChildren(node);
        emitParagraph(m_quoteDepth > 0 ? std::optional<QString>(QStringLiteral("Quote")) : std::nullopt);
        break;
    case MarkdownNodeKind::heading:
        visitChildren(node);
        emitParagraph(QStringLiteral("Heading") + QString::number(std::clamp(node.headingLevel(), 1, 6)));
        break;
    case MarkdownNodeKind::codeBlock:
        writeCodeBlock(node);
        break;
    case MarkdownNodeKind::blockQuote:
        // Quotes, like emphasis, strong and strikethrough below, are counted rather than flagged:
        // with a flag, leaving an inner one would also end the outer one around it.
        ++m_quoteDepth;
        visitChildren(node);
        --m_quoteDepth;
        break;
    case MarkdownNodeKind::thematicBreak:
        if (!m_inNote)
            m_body += QStringLiteral("<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" "
                                     "w:color=\"auto\"/></w:pBdr></w:pPr></w:p>");
        break;
    case MarkdownNodeKind::unorderedList:
    case MarkdownNodeKind::orderedList:
        writeList(node);
        break;
    case MarkdownNodeKind::listItem:
        writeListItem(node);
        break;
    case MarkdownNodeKind::table:
        writeTable(node);
        break;
    case MarkdownNodeKind::text:
        appendRun(node.literal());
        break;
    case MarkdownNodeKind::inlineCode:
        appendRun(node.literal(), QStringLiteral("CodeChar"));
        break;
    case MarkdownNodeKind::emphasis:
        ++m_italic;
        visitChildren(node);
        --m_italic;
        break;
    case MarkdownNodeKind::strong:
        ++m_bold;
        visitChildren(node);
        --m_bold;
        break;
    case MarkdownNodeKind::strikethrough:
        ++m_strike;
        visitChildren(node);
        --m_strike;
        break;
    case MarkdownNodeKind::link:
        writeLink(node);
        break;
    case MarkdownNodeKind::image:
        writePicture(node);
        break;
    case MarkdownNodeKind::inlineHtml:
        writeInlineHtml(node.literal());
        break;
    case MarkdownNodeKind::softBreak:
    // A newline inside a Markdown paragraph is kept as a line break, just as a hard break is.
    case MarkdownNodeKind::lineBreak:
        m_runs += lineBreakRun;
        break;
    // Block HTML leaves nothing in the document, while inline tags go to writeInlineHtml.
    case MarkdownNodeKind::htmlBlock:
        break;
    default:
        visitChildren(node);
        break;
    }
}

void WordBodyWriter::visitChildren(const MarkdownNode& node)
{
    ++m_depth;
    for (const MarkdownNode& child : node.children())
        visit(child);
    --m_depth;
}

void WordBodyWriter::writeFlat(const MarkdownNode& node)
{
    if (!node.isBlock()) {
        appendRun(node.plainText());
        return;
    }
    // Each text becomes a paragraph of its own. Inside a list the first one takes the item's
    // marker if it is still pending, and the others are only indented.
    for (const QString& text : DeepNesting::blockTexts(node)) {
        appendRun(text);
        emitParagraph(m_quoteDepth > 0 ? std::optional<QString>(QStringLiteral("Quote")) : std::nullopt);
    }
}

void WordBodyWriter::finish()
{
    // Covers comments whose end marker never came. The body's last paragraph is already closed by
    // now, so the range ends get a paragraph of their own.
    QString ends;
    for (const int id : m_openComments)
        ends += QStringLiteral("<w:commentRangeEnd w:id=\"%1\"/><w:r><w:commentReference w:id=\"%1\"/></w:r>").arg(id);
    m_openComments.clear();
    if (ends.isEmpty())
        return;
    if (m_inNote)
        m_runs += ends;
    else
        m_body += QStringLiteral("<w:p>") + ends + QStringLiteral("</w:p>");
}

// Closes the runs gathered so far into one paragraph. A list gives its own style only when the
// caller names none, so a heading or a quote inside an item keeps its look. The item marker, the
// centring and the caption colour last for one paragraph and are used up here.
void WordBodyWriter::emitParagraph(const std::optional<QString>& style)
{
    WordParagraphProperties properties;
    QString marker;
    if (!m_listStack.empty()) {
        const int depth = int(m_listStack.size());
        const int id = m_listStack.back();
        properties.style = style.value_or(QStringLiteral("ListParagraph"));
        // Taking the marker leaves none pending, so only the first paragraph of an item gets a
        // bullet, number or box. The paragraphs after it are indented to match.
        const ItemMarker item = std::exchange(m_itemMarker, ItemMarker::nonePending);
        if (item == ItemMarker::tickedBox)
            marker = QStringLiteral("\u2611 ");
        else if (item == ItemMarker::emptyBox)
            marker = QStringLiteral("\u25A1 ");
        // Bullets count as numbered here too, as Word draws both from a list definition. A task in
        // a bulleted list shows its box in place of the bullet, while one in an ordered list keeps
        // its number with the box after it. List ids start at 1, hence the index id - 1.
        const bool numbered = item == ItemMarker::noBox || (item != ItemMarker::nonePending && m_lists[id - 1].ordered);
        if (numbered) {
            // Word's levels start at 0 and the stack's depth at 1, so a list inside a list is
            // level 1.
            properties.numbering = WordParagraphProperties::Numbering{std::min(depth - 1, deepestNumberingLevel), id};
            // Past the deepest level the level's own indentation would stop growing.
            if (depth - 1 > deepestNumberingLevel)
                properties.indent = WordParagraphProperties::Indent{depth * indentStep, std::nullopt, hangingIndent};
        } else
            properties.indent = WordParagraphProperties::Indent{depth * indentStep, std::nullopt, std::nullopt};
    } else {
        properties.style = style;
    }
    properties.centred = std::exchange(m_centreParagraph, false);
    m_inCaption = false;
    // A single level of quoting sets no indentation here, two levels set 1440 and three 2160.
    // Inside a list the list's own indentation stands instead.
    if (m_quoteDepth > 1 && m_listStack.empty())
        properties.indent = WordParagraphProperties::Indent{m_quoteDepth * indentStep, indentStep, std::nullopt};

    // A note is one paragraph that the package opens: its blocks give their runs alone.
    if (!m_inNote)
        m_body += QStringLiteral("<w:p>") + properties.xml();
    if (!marker.isEmpty())
        m_body += textRun(marker);
    m_body += m_runs;
    if (!m_inNote)
        m_body += QStringLiteral("</w:p>");
    // Emptied, not freed: the next paragraph's runs fill the same buffer.
    m_runs.resize(0);
}

// Writes one run with whatever formatting is in force, read from the counters and flags that visit
// and writeInlineHtml keep. It only adds to m_runs, so the text reaches the body when the
// enclosing block is closed.
void WordBodyWriter::appendRun(QStringView text, const std::optional<QString>& characterStyle)
{
    if (text.isEmpty())
        return;
    m_runs += QStringLiteral("<w:r>");
    // Two positions are noted, before and after the opening properties tag. If nothing follows the
    // tag, the run is cut back to the first, so plain text carries no empty properties element.
    const qsizetype withoutProperties = m_runs.size();
    m_runs += QStringLiteral("<w:rPr>");
    const qsizetype noProperties = m_runs.size();
    // A run can have only one character style, so inline code in a link is styled as code. The
    // properties below follow the order the WordprocessingML schema lays down, and a new one has
    // to go in at its place in that order.
    if (characterStyle)
        m_runs += QStringLiteral("<w:rStyle w:val=\"") + *characterStyle + QStringLiteral("\"/>");
    else if (m_inLink)
        m_runs += QStringLiteral("<w:rStyle w:val=\"Hyperlink\"/>");
    if (m_bold > 0)
        m_runs += QStringLiteral("<w:b/><w:bCs/>");
    if (m_italic > 0)
        m_runs += QStringLiteral("<w:i/><w:iCs/>");
    if (m_strike > 0)
        m_runs += QStringLiteral("<w:strike/>");
    if (m_inCaption)
        m_runs += QStringLiteral("<w:color w:val=\"6E6E73\"/>");
    if (m_highlight)
        m_runs += QStringLiteral("<w:highlight w:val=\"") + *m_highlight + QStringLiteral("\"/>");
    if (m_runs.size() == noProperties)
        m_runs.truncate(withoutProperties);
    else
        m_runs += QStringLiteral("</w:rPr>");
    m_runs += QStringLiteral("<w:t xml:space=\"preserve\">");
    appendEscaped(m_runs, text);
    m_runs += QStringLiteral("</w:t></w:r>");
}

void WordBodyWriter::appendPicture(
    const ExportImages::Picture& picture, const QString& name, const std::optional<QString>& link)
{
    // The number is the picture's place in m_images counted from 1. relationshipsXML counts the
    // same way, and that is how rIdImage1 finds image1, so entries must not be removed or
    // reordered.
    const int n = int(m_images.size()) + 1;
    m_images.push_back({QStringLiteral("image%1.%2").arg(n).arg(picture.ext), picture.data});
    const qreal width = picture.size.width();
    // Pictures are only ever made smaller. One 936 points wide and 200 high gets the scale 0.5,
    // which gives 5943600 by 1270000 units. Widths up to 1 skip the division, zero among them.
    const qreal scale = width <= 1 ? 1 : std::min<qreal>(widestPicture / width, 1);
    const QString cx = QString::number(std::llround(width * scale * emuPerPoint));
    const QString cy = QString::number(std::llround(picture.size.height() * scale * emuPerPoint));
    const QString escapedName = escape(name);
    // The names are joined on rather than passed through arg, so a file name that holds "%1" stays
    // as it is. The size is written twice, for the frame and for the picture in it, and both must
    // agree or the picture would be stretched.
    m_runs
        += QStringLiteral("<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"")
        + cx + QStringLiteral("\" cy=\"") + cy + QStringLiteral("\"/><wp:docPr id=\"%1\" name=\"").arg(n) + escapedName
        + QStringLiteral("\">")
        + (link ? QStringLiteral("<a:hlinkClick r:id=\"") + *link + QStringLiteral("\"/>") : QString())
        + QStringLiteral("</wp:docPr><a:graphic><a:graphicData uri=\"") + WordNamespaces::pic
        + QStringLiteral("\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"%1\" name=\"").arg(n) + escapedName
        + QStringLiteral("\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImage%1\"/>"
                         "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                         "<a:ext cx=\"")
              .arg(n)
        + cx + QStringLiteral("\" cy=\"") + cy
        + QStringLiteral("\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
}

void WordBodyWriter::writeCodeBlock(const MarkdownNode& node)
{
    // Only line ends are trimmed from the two ends of the code, so the indentation of its first
    // line survives.
    QStringView code = node.literal();
    while (!code.isEmpty() && (code.front() == u'\n' || code.front() == u'\r'))
        code = code.mid(1);
    while (!code.isEmpty() && (code.back() == u'\n' || code.back() == u'\r'))
        code.chop(1);
    // Empty lines give empty runs, so the join still puts a break for each: "a", an empty line and
    // "b" make three runs with two breaks, all in one paragraph.
    QStringList lines;
    for (const QStringView line : code.split(u'\n'))
        lines += textRun(escape(line));
    m_runs = lines.join(lineBreakRun);
    emitParagraph(QStringLiteral("Code"));
}

void WordBodyWriter::writeList(const MarkdownNode& node)
{
    const bool ordered = node.kind() == MarkdownNodeKind::orderedList;
    // The level is taken before the push, so an outermost list has level 0. After the push the
    // size of m_lists is this list's id, counted from 1, and numberingXML defines it under the
    // same number. A bulleted list always starts at 1, though the value goes unused.
    m_lists.push_back({ordered, int(m_listStack.size()), ordered ? node.listStart() : 1});
    m_listStack.push_back(int(m_lists.size()));
    visitChildren(node);
    m_listStack.pop_back();
}

void WordBodyWriter::writeListItem(const MarkdownNode& node)
{
    const std::optional<bool> checked = node.taskChecked();
    m_itemMarker = !checked ? ItemMarker::noBox : *checked ? ItemMarker::tickedBox : ItemMarker::emptyBox;
    visitChildren(node);
    // An item that produced no paragraph leaves its marker unused. Clearing it keeps the marker
    // from landing on a later paragraph of the enclosing item.
    m_itemMarker = ItemMarker::nonePending;
}

void WordBodyWriter::writeTable(const MarkdownNode& node)
{
    // A note is one paragraph: its cells give their runs alone.
    if (m_inNote) {
        for (const MarkdownNode& row : node.children())
            visitChildren(row);
        return;
    }
    // The widest row sets the number of columns. Starting from 1 keeps the division below from
    // being by zero when the table has no cells.
    qsizetype columns = 1;
    for (const MarkdownNode& row : node.children())
        columns = std::max(columns, row.childCount());
    // The table's width is in fiftieths of a percent, so 5000 is the full text width. On US Letter
    // the text is 12240 - 2880 = 9360 wide, and three columns get 3120 each.
    m_body += QStringLiteral("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"5000\" "
                             "w:type=\"pct\"/></w:tblPr><w:tblGrid>")
        + QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(textWidth() / columns).repeated(columns)
        + QStringLiteral("</w:tblGrid>");
    for (const MarkdownNode& row : node.children())
        writeTableRow(row, int(columns), node.columnAlignments());
    // The empty paragraph keeps Word from merging this table with another that follows directly.
    m_body += QStringLiteral("</w:tbl><w:p/>");
}

// The column's alignment written in the Markdown's delimiter row, as the HTML export carries it.
QString WordBodyWriter::cellAlignment(std::span<const TableAlignment> alignments, qsizetype column)
{
    // Cells past the last alignment written in the Markdown stay unaligned.
    if (column >= qsizetype(alignments.size()))
        return QString();
    switch (alignments[size_t(column)]) {
    case TableAlignment::center:
        return QStringLiteral("<w:pPr><w:jc w:val=\"center\"/></w:pPr>");
    case TableAlignment::right:
        return QStringLiteral("<w:pPr><w:jc w:val=\"right\"/></w:pPr>");
    case TableAlignment::left:
    case TableAlignment::none:
        break;
    }
    return QString();
}

// Spans written in the Markdown are not carried: every cell stands on its own.
void WordBodyWriter::writeTableRow(const MarkdownNode& row, int columns, std::span<const TableAlignment> alignments)
{
    static const QString cellStart = QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr>");
    const bool header = row.isHeaderRow();
    // Adds 1 for a header row and 0 for any other. The same amount is taken off after the cells,
    // so the heading's bold does not reach the next row.
    m_bold += header;
    QString cells;
    qsizetype column = 0;
    for (const MarkdownNode& cell : row.children()) {
        visitChildren(cell);
        // A cell wraps its runs itself instead of calling emitParagraph, so list and quote styles
        // around the table do not reach into it. m_runs is emptied after each cell, ready for the
        // next.
        cells += cellStart + QStringLiteral("<w:p>") + cellAlignment(alignments, column++);
        cells += m_runs;
        cells += QStringLiteral("</w:p></w:tc>");
        m_runs.resize(0);
    }
    // Short rows are filled up to the full number of columns. Each filler holds an empty paragraph
    // because Word rejects a cell that has none.
    for (qsizetype missing = row.childCount(); missing < columns; ++missing)
        cells += cellStart + QStringLiteral("<w:p/></w:tc>");
    m_bold -= header;
    m_body += QStringLiteral("<w:tr>") + (header ? QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>") : QString())
        + cells + QStringLiteral("</w:tr>");
}

QString WordBodyWriter::addLink(const QString& target)
{
    // The target is stored as given and made valid only in relationshipsXML. The id is its
    // position counted from 1, and a target used twice gets two entries.
    m_links.push_back(target);
    return QStringLiteral("rIdLink%1").arg(m_links.size());
}

void WordBodyWriter::writeLink(const MarkdownNode& node)
{
    const QString destination = node.destination().toString();
    // A script link keeps its words and loses its target.
    if (destination.isEmpty() || m_inLink || m_inNote || LinkSafety::runsScript(destination)) {
        visitChildren(node);
        return;
    }
    m_runs += QStringLiteral("<w:hyperlink r:id=\"") + addLink(destination) + QStringLiteral("\" w:history=\"1\">");
    // While this is set, runs take the Hyperlink style, and a link met among the children adds
    // only its words, since hyperlinks must not nest.
    m_inLink = true;
    visitChildren(node);
    m_inLink = false;
    m_runs += QStringLiteral("</w:hyperlink>");
}

void WordBodyWriter::writePicture(const MarkdownNode& node)
{
    const QString source = node.destination().toString();
    // Formulas arrive as images whose address has the math scheme, so they are tried first, before
    // the address is resolved as a file or a URL.
    if (writeFormula(source))
        return;
    // ImageStore::resolve decodes a path's escapes itself; decoding here too would misread a file
    // name that holds "%".
    const std::optional<QUrl> url = m_inNote
        ? std::nullopt
        : ImageStore::resolve(
            source, m_prepared.document.isEmpty() ? std::nullopt : std::optional<QUrl>(m_prepared.document));
    // An image's children are its alternative text. They stand in when the address does not
    // resolve, when m_sources does not admit it, when no picture can be made of it, and for any
    // image in a note.
    if (!url || !m_sources.admits(*url)) {
        visitChildren(node);
        return;
    }
    if (MediaStore::isLive(*url)) {
        writeMedia(*url);
        return;
    }
    if (const std::optional<ExportImages::Picture> picture = ExportImages::picture(m_stores, *url))
        appendPicture(*picture, lastPathComponent(*url), std::nullopt);
    else
        visitChildren(node);
}

bool WordBodyWriter::writeFormula(QStringView source)
{
    if (!source.startsWith(mathScheme))
        return false;
    const QStringView digits = source.mid(mathScheme.size());
    // toInt by itself would also accept a sign, so the digits are checked first. A number too
    // large then clears ok in the lookup below, and the image is treated as an ordinary one.
    bool ok = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const auto formula = m_prepared.formulas.find(ok ? digits.toInt(&ok) : 0);
    if (!ok || formula == m_prepared.formulas.end())
        return false;
    const auto& [latex, display] = formula->second;
    if (!m_inNote) {
        if (const auto& image = typeset(latex, display)) {
            // Centring is only ever switched on here, so an inline formula that follows a display
            // one in the same paragraph does not undo it.
            m_centreParagraph = m_centreParagraph || display;
            appendPicture(image->picture, QStringLiteral("formula"), std::nullopt);
            return true;
        }
    }
    // Reached in a note, or when typesetting failed: the formula's source appears between dollar
    // signs, two on each side for a display formula.
    appendRun(display ? QStringLiteral("$$") + latex + QStringLiteral("$$") : u'$' + latex + u'$');
    return true;
}

// A formula used again is encoded once: PNG encoding is most of the time a long document takes.
const std::optional<ExportImages::Formula>& WordBodyWriter::typeset(const QString& latex, bool display)
{
    // The same source looks different inline and on display, so both make up the key. A formula
    // that could not be typeset is remembered as well, and is not tried again.
    const auto key = std::make_pair(latex, display);
    auto known = m_typeset.find(key);
    if (known == m_typeset.end())
        known = m_typeset.emplace(key, ExportImages::formula(m_stores, latex, display, formulaFontSize)).first;
    return known->second;
}

// Writes media as a still picture where one can be had, with a caption under it: a mark for the
// kind and the file's name. When m_assets takes in the file, the picture and the caption share one
// link to it.
void WordBodyWriter::writeMedia(const QUrl& url)
{
    const MediaKind kind = mediaKind(url);
    const QString mark = MediaStore::isAudio(url) ? QStringLiteral("\u266A")
        : kind == MediaKind::pdf                  ? QStringLiteral("\U0001F4C4")
                                                  : QStringLiteral("\u25B6");
    const QString name = lastPathComponent(url);
    // Inside a link the caption already leads there; a hyperlink in a hyperlink confuses readers.
    std::optional<QString> link;
    // Only a local file can be handed to the assets. Without assets, inside a link, or when adding
    // the file fails, the caption stays plain text.
    if (m_assets && !m_inLink) {
        const std::optional<QUrl> playable = m_stores.media.playableURL(url);
        if (playable && playable->isLocalFile()) {
            if (const std::optional<QString> asset = m_assets->add(playable->toLocalFile()))
                link = addLink(*asset);
        }
    }
    if (const std::optional<ExportImages::Picture> still = ExportImages::still(m_stores, url)) {
        appendPicture(*still, name, link);
        m_runs += lineBreakRun;
    }
    ++m_italic;
    if (link) {
        m_runs += QStringLiteral("<w:hyperlink r:id=\"") + *link + QStringLiteral("\" w:history=\"1\">");
        m_inLink = true;
        appendRun(mark + u' ' + name);
        m_inLink = false;
        m_runs += QStringLiteral("</w:hyperlink>");
    } else {
        appendRun(mark + u' ' + name);
    }
    --m_italic;
}

void WordBodyWriter::writeInlineHtml(QStringView raw)
{
    // The tag itself is never written; it only changes the state that later runs read. Lowering
    // its case lets markers and colours match however they were typed. Tags not listed vanish,
    // while the text between them arrives as nodes of its own and stays.
    const QString html = raw.toString().toLower();
    if (const std::optional<int> number = markerNumber(html, u"<sup data-footnote=\"")) {
        referenceNote(*number);
    } else if (const std::optional<int> id = markerNumber(html, u"<span data-comment=\"")) {
        startComment(*id);
    } else if (const std::optional<int> id = markerNumber(html, u"<span data-comment-end=\"")) {
        endComment(*id);
    } else if (html.startsWith(u"<span data-caption")) {
        // Both settings last until emitParagraph closes the paragraph, so the caption's closing
        // tag needs no handling.
        m_centreParagraph = true;
        m_inCaption = true;
    } else if (html == u"<mark>") {
        // The highlight stays on until its closing tag, even across paragraphs, because
        // emitParagraph does not reset it.
        m_highlight = QStringLiteral("yellow");
    } else if (html.startsWith(u"<mark style=")) {
        m_highlight = highlightColour(html);
    } else if (html == u"</mark>") {
        m_highlight.reset();
    }
}

// Only the notes the preparation made are referred to: a marker the writer typed by hand may name
// a note that does not exist. A footnote holds no footnote references. Readers take every
// reference for a note of its own, so a later reference to the same note is its mark alone.
void WordBodyWriter::referenceNote(int number)
{
    const bool known = std::any_of(m_prepared.notes.begin(), m_prepared.notes.end(),
        [number](const PreparedExport::Note& note) { return note.number == number; });
    if (m_inNote || !known)
        return;
    static const QString referenceStyle = QStringLiteral("<w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr>");
    // The mark repeats the number a reader shows for the first reference. If note 7 is referred to
    // first and note 3 second, they show as 1 and 2, and another reference to note 7 is written as
    // a plain "1".
    if (const auto mark = m_noteMarks.find(number); mark != m_noteMarks.end()) {
        m_runs += QStringLiteral("<w:r>") + referenceStyle + QStringLiteral("<w:t>%1</w:t></w:r>").arg(mark->second);
        return;
    }
    // Readers number notes in the order of their references, whatever their ids.
    m_noteMarks.emplace(number, int(m_noteMarks.size()) + 1);
    // Comments listed for this note take the reference mark itself as their range. This happens at
    // the first reference only, and the list must be in place before the body is visited.
    const auto comments = m_commentsByNote.find(number);
    const std::vector<int> anchored = comments != m_commentsByNote.end() ? comments->second : std::vector<int>{};
    for (const int id : anchored)
        startComment(id);
    m_runs += QStringLiteral("<w:r>") + referenceStyle
        + QStringLiteral("<w:footnoteReference w:id=\"%1\"/></w:r>").arg(number);
    for (const int id : anchored)
        endComment(id);
}

// A range starts once, for a comment the preparation made, whatever hand-written markers say.
void WordBodyWriter::startComment(int id)
{
    // A comment's id is its index in the prepared comments, so a number typed by hand that lies
    // outside them is ignored.
    if (id < 0 || size_t(id) >= m_prepared.comments.size())
        return;
    // In a note the id is only collected and no range is written, so the end marker that follows
    // finds nothing open and does nothing.
    if (m_inNote) {
        m_noteComments.push_back(id);
        return;
    }
    if (!m_claimedComments.insert(id).second)
        return;
    m_openComments.push_back(id);
    m_runs += QStringLiteral("<w:commentRangeStart w:id=\"%1\"/>").arg(id);
}

void WordBodyWriter::endComment(int id)
{
    // Ranges may overlap, so the one to close is looked up by id instead of taken from the end. An
    // end that comes twice, or with no start, is ignored.
    const auto open = std::find(m_openComments.begin(), m_openComments.end(), id);
    if (open == m_openComments.end())
        return;
    m_openComments.erase(open);
    // The reference run after the range's end is what ties the comment to the text. finish writes
    // the same pair for ranges left open.
    m_runs += QStringLiteral("<w:commentRangeEnd w:id=\"%1\"/><w:r><w:commentReference w:id=\"%1\"/></w:r>").arg(id);
}

QByteArray WordBodyWriter::documentXML() const
{
    const QSize page = pageSize();
    const QString head = WordNamespaces::xmlDeclaration + QStringLiteral("<w:document xmlns:w=\"") + WordNamespaces::w
        + QStringLiteral("\" xmlns:r=\"") + WordNamespaces::r + QStringLiteral("\" xmlns:wp=\"") + WordNamespaces::wp
        + QStringLiteral("\" xmlns:a=\"") + WordNamespaces::a + QStringLiteral("\" xmlns:pic=\"") + WordNamespaces::pic
        + QStringLiteral("\"><w:body>");
    // The section's properties must be the last element of the body. The side margins of 1440 are
    // the ones textWidth takes off the page, so the two have to change together.
    const QString section
        = QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                         "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
                         "</w:sectPr></w:body></w:document>")
              .arg(page.width())
              .arg(page.height());
    // The body is most of a long document: it goes to UTF-8 once, never copied as UTF-16.
    QByteArray xml = head.toUtf8();
    // An empty document still gets one paragraph, which gives Word a place for the cursor.
    xml += m_body.isEmpty() ? QByteArrayLiteral("<w:p/>") : m_body.toUtf8();
    xml += section.toUtf8();
    return xml;
}

QString WordBodyWriter::numberingXML() const
{
    // The levels are the same for every document, so they are built once. Index 0 holds the
    // bullets and index 1 the numbers, matching the abstract ids used below.
    static const QString levels[2] = {numberingLevels(false), numberingLevels(true)};
    QString numbering = WordNamespaces::xmlDeclaration + QStringLiteral("<w:numbering xmlns:w=\"") + WordNamespaces::w
        + QStringLiteral("\">");
    // The schema wants both abstract definitions before the first list that refers to one, so
    // these two loops cannot be merged or swapped.
    for (int abstract = 0; abstract < 2; ++abstract)
        numbering
            += QStringLiteral("<w:abstractNum w:abstractNumId=\"%1\"><w:multiLevelType w:val=\"hybridMultilevel\"/>")
                   .arg(abstract)
            + levels[abstract] + QStringLiteral("</w:abstractNum>");
    for (size_t k = 0; k < m_lists.size(); ++k) {
        const List& list = m_lists[k];
        numbering += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"%2\"/>")
                         .arg(k + 1)
                         .arg(list.ordered ? 1 : 0);
        // Ordered lists share one abstract definition, and without an override Word would go on
        // counting from the list before. A list that starts at 3 restarts its level at 3. The
        // level is capped as in emitParagraph, so the override meets the level its paragraphs use.
        if (list.ordered)
            numbering += QStringLiteral("<w:lvlOverride w:ilvl=\"%1\"><w:startOverride w:val=\"%2\"/></w:lvlOverride>")
                             .arg(std::min(list.level, deepestNumberingLevel))
                             .arg(list.start);
        numbering += QStringLiteral("</w:num>");
    }
    return numbering + QStringLiteral("</w:numbering>");
}

QString WordBodyWriter::relationshipsXML(bool footnotes, bool comments) const
{
    using WordNamespaces::relationshipType;
    QString relationships = WordNamespaces::xmlDeclaration + QStringLiteral("<Relationships xmlns=\"")
        + WordNamespaces::packageRelationships + QStringLiteral("\"><Relationship Id=\"rIdStyles\" Type=\"")
        + relationshipType(QStringLiteral("styles"))
        + QStringLiteral("\" Target=\"styles.xml\"/><Relationship Id=\"rIdNumbering\" Type=\"")
        + relationshipType(QStringLiteral("numbering")) + QStringLiteral("\" Target=\"numbering.xml\"/>");
    // Numbered from 1 to match addLink. The target is first made a valid URI and then escaped for
    // XML, as uriReference lets "&" and "'" through: "?a=1&b=2" is written with "&amp;".
    for (size_t i = 0; i < m_links.size(); ++i)
        relationships += QStringLiteral("<Relationship Id=\"rIdLink%1\" Type=\"").arg(i + 1)
            + relationshipType(QStringLiteral("hyperlink")) + QStringLiteral("\" Target=\"")
            + escape(uriReference(m_links[i])) + QStringLiteral("\" TargetMode=\"External\"/>");
    // The footnotes and comments parts are declared only when the caller says they exist, since a
    // relationship to a part that is not in the package makes Word report a damaged file.
    if (footnotes)
        relationships += QStringLiteral("<Relationship Id=\"rIdFootnotes\" Type=\"")
            + relationshipType(QStringLiteral("footnotes")) + QStringLiteral("\" Target=\"footnotes.xml\"/>");
    if (comments)
        relationships += QStringLiteral("<Relationship Id=\"rIdComments\" Type=\"")
            + relationshipType(QStringLiteral("comments")) + QStringLiteral("\" Target=\"comments.xml\"/>");
    // The ids are counted as in appendPicture, and the names are the ones it made up, so they need
    // no escaping for odd file names.
    for (size_t i = 0; i < m_images.size(); ++i)
        relationships += QStringLiteral("<Relationship Id=\"rIdImage%1\" Type=\"").arg(i + 1)
            + relationshipType(QStringLiteral("image")) + QStringLiteral("\" Target=\"media/") + m_images[i].name
            + QStringLiteral("\"/>");
    return relationships + QStringLiteral("</Relationships>");
}

} // namespace bw
