/*
 * Walks a text document's frames, tables and blocks and appends RTF for them to one body buffer. A
 * block goes out as its paragraph format, then a list marker if it has one, then its runs of text
 * and pictures. Runs register their colours in a shared table as they come up, and the body refers
 * to them by position. The header lists that table, so write() puts it together after the walk and
 * sets it in front of the body.
 */
#include "export/RtfWriter.h"

#include "export/ExportImages.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <utility>

namespace bw {

namespace {

constexpr int twipsPerPoint = 20;
// Levels of lists and quotes step in by half an inch.
constexpr int indentStep = 360;
// In twips, so 450 points; the columns share it evenly, whatever widths the document gives them.
constexpr int tableWidth = 9000;
// RTF counts font sizes in half-points: 24 is 12-point text.
constexpr int bodyHalfPoints = 24;

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// RTF takes whole twips only, so fractions are rounded to the nearest: 4.33 points are 86.6 twips
// and give 87.
int twips(qreal points)
{
    return int(std::lround(points * twipsPerPoint));
}

// In half-points, so level 1 is 24 points and level 6 is 9. Levels outside 1 to 6 take the nearest
// end of the table.
int headingHalfPoints(int level)
{
    static constexpr int sizes[] = {48, 36, 28, 24, 20, 18};
    return sizes[std::clamp(level, 1, 6) - 1];
}

// Qt's HTML reader gives <code>, <pre> and <tt> the generic monospaced family.
bool isMonospaced(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    for (const QString& family : format.fontFamilies().toStringList()) {
        const QString lower = family.toLower();
        if (lower == u"monospace" || lower.contains(u"courier") || lower.contains(u"mono"))
            return true;
    }
    return false;
}

// A point size in the format wins, doubled to half-points: 10.5 gives 21. Otherwise Qt's relative
// step picks from the table, shifted by two so that step 0 gives 24, the body size, and -1 gives
// 20. Steps beyond -2 and 3 take the end values.
int relativeHalfPoints(const QTextCharFormat& format)
{
    if (format.fontPointSize() > 0)
        return int(std::lround(format.fontPointSize() * 2));
    if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        static constexpr int sizes[] = {16, 20, 24, 28, 36, 48};
        return sizes[std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 5)];
    }
    return bodyHalfPoints;
}

// Letters as spreadsheet columns count: a to z, then aa.
QString lettered(int number, char16_t a)
{
    QString letters;
    // There is no zero digit, hence the minus one on both sides. For 28 the first pass writes b
    // (27 % 26 is 1) and leaves 1, the second puts a before it: ab.
    for (int rest = number; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(char16_t(a + (rest - 1) % 26)));
    return letters;
}

// Takes the largest value that still fits, over and over. The subtractive pairs are entries of
// their own, so 44 gives xl and then iv. Zero and negative numbers give an empty text, which
// numbered() avoids by writing digits for them.
QString roman(int number)
{
    static constexpr std::pair<int, const char16_t*> numerals[] = {{1000, u"m"}, {900, u"cm"}, {500, u"d"},
        {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"}, {40, u"xl"}, {10, u"x"}, {9, u"ix"}, {5, u"v"},
        {4, u"iv"}, {1, u"i"}};
    QString written;
    int rest = number;
    for (const auto& [value, numeral] : numerals)
        for (; rest >= value; rest -= value)
            written += QStringView(numeral);
    return written;
}

// As Qt numbers the items; it writes no Roman numeral past 4999.
QString numbered(int number, QTextListFormat::Style style)
{
    const auto romanOrDigits = [&](bool upper) {
        if (number >= 5000)
            return QStringLiteral("?");
        if (number <= 0)
            return QString::number(number);
        return upper ? roman(number).toUpper() : roman(number);
    };
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return number > 0 ? lettered(number, u'a') : QString::number(number);
    case QTextListFormat::ListUpperAlpha:
        return number > 0 ? lettered(number, u'A') : QString::number(number);
    case QTextListFormat::ListLowerRoman:
        return romanOrDigits(false);
    case QTextListFormat::ListUpperRoman:
        return romanOrDigits(true);
    default:
        return QString::number(number);
    }
}

// The bullet or number of a list item; none for a list whose items carry their own task sign. A
// list counts from the user state of its first item where that has one (see HtmlForQt).
QString listMarker(const QTextBlock& block)
{
    // The block must be in a list: the pointer is used unchecked below, and both callers test
    // textList() first.
    const QTextList* list = block.textList();
    const QString text = block.text();
    if (text.startsWith(QChar(0x2611)) || text.startsWith(QChar(0x25A1)))
        return {};
    const QTextListFormat format = list->format();
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle:
        return QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare:
        return QStringLiteral("\u25AA");
    case QTextListFormat::ListStyleUndefined:
        return {};
    default: {
        const int index = list->itemNumber(block);
        if (index < 0)
            return {};
        // Qt answers -1 where no user state was set, so 0 is a valid start. With a state of 5 on
        // the first item, the third item (index 2) is numbered 7; without one it is 3.
        const int firstState = list->item(0).userState();
        const QString number = numbered((firstState >= 0 ? firstState : 1) + index, format.style());
        const QString prefix = format.hasProperty(QTextFormat::ListNumberPrefix) ? format.numberPrefix() : QString();
        const QString suffix
            = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        // The parts swap sides for right-to-left text, so the first item reads .1 from left to
        // right.
        if (block.blockFormat().layoutDirection() == Qt::RightToLeft)
            return suffix + number + prefix;
        return prefix + number + suffix;
    }
    }
}

// Breaks the digits after every 64 bytes, which RTF readers skip in picture data. The reserve
// counts two digits a byte and one break for each line begun: 100 bytes need 200 + 1 + 1 = 202.
QByteArray hex(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64 + 1);
    for (qsizetype at = 0; at < bytes.size(); at += 64)
        out += bytes.mid(at, 64).toHex() + '\n';
    return out;
}

// The target stands between quotes in the field instruction, so a quote inside it would end it
// early and is percent-encoded. A href starting with # becomes the \l switch with the bare name;
// its backslash is doubled because the instruction is itself RTF text.
QByteArray fieldText(const QString& href)
{
    QString safe = href;
    safe.replace(u'"', QStringLiteral("%22"));
    if (safe.startsWith(u'#'))
        return "HYPERLINK \\\\l \"" + RtfWriter::escaped(safe.mid(1)) + '"';
    return "HYPERLINK \"" + RtfWriter::escaped(safe) + '"';
}

} // namespace

// Keeps a reference to the picture source, which must outlive the writer; write() makes its writer
// as a local, so the caller's argument does.
RtfWriter::RtfWriter(const PictureSource& pictures)
    : m_pictures(pictures)
{
}

QByteArray RtfWriter::write(const QTextDocument& document, const PictureSource& pictures)
{
    RtfWriter writer(pictures);
    writer.writeFrame(*document.rootFrame());
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier New;}}\n"
                     "{\\colortbl;";
    for (const QColor& colour : writer.m_colours)
        out += "\\red" + number(colour.red()) + "\\green" + number(colour.green()) + "\\blue" + number(colour.blue()) + ';';
    out += "}\n\\f0\\fs" + number(bodyHalfPoints) + '\n';
    return out + writer.m_body + "}\n";
}

QByteArray RtfWriter::escaped(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += '\\';
            out += char(unit);
        } else if (unit == u'\t') {
            out += "\\tab ";
        } else if (unit == QChar::LineSeparator || unit == u'\n') {
            out += "\\line ";
        } else if (unit == QChar::Nbsp) {
            out += "\\~";
        } else if (unit < 0x20 || unit == QChar::ObjectReplacementCharacter) {
            // Control characters without a case above are dropped, and so is the character Qt puts
            // where a picture stands, since writePicture() handles the picture itself.
            continue;
        } else if (unit < 0x80) {
            out += char(unit);
        } else {
            // The space ends the control word before the "?" fallback: pandoc reads "\\uN?" as if
            // the "?" belonged to the word and then drops the character after it.
            out += "\\u" + number(qint16(unit)) + " ?";
        }
    }
    return out;
}

// Gives the colour's place in the header's table, adding it at its first use. rgb() leaves
// transparency out, so colours differing only in that share an entry. Counting starts at 1 because
// 0 is the automatic colour.
int RtfWriter::colourIndex(const QColor& colour)
{
    const QColor opaque = colour.toRgb();
    for (size_t i = 0; i < m_colours.size(); ++i)
        if (m_colours[i].rgb() == opaque.rgb())
            return int(i) + 1;
    m_colours.push_back(opaque);
    return int(m_colours.size());
}

void RtfWriter::writeFrame(const QTextFrame& frame)
{
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        // An iterator step is either a child frame or a block. Tables need rows and cells; other
        // frames are walked in place, their blocks becoming ordinary paragraphs.
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                writeTable(*table);
            else
                writeFrame(*child);
        } else if (it.currentBlock().isValid()) {
            writeBlock(it.currentBlock(), false);
            m_body += "\\par\n";
        }
    }
}

// Each cell of a row is one \cellx; a cell spanning columns ends at its last column, a cell
// reaching down from an earlier row is continued with \clvmrg.
void RtfWriter::writeTable(const QTextTable& table)
{
    // At least 1, since the next line divides by it.
    const int columns = std::max(1, table.columns());
    const int width = tableWidth / columns;
    for (int row = 0; row < table.rows(); ++row) {
        m_body += "\\trowd\\trgaph108";
        // RTF wants all cell edges of a row before any contents, so the cells are kept here and
        // written in the same order afterwards.
        std::vector<QTextTableCell> cells;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // cellAt() answers a spanning cell at each position it covers; only its first column
            // counts. A cell over columns 0 and 1 is taken at 0 and skipped at 1.
            if (!cell.isValid() || cell.column() != column)
                continue;
            cells.push_back(cell);
            if (cell.row() != row)
                m_body += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                m_body += "\\clvmgf";
            // The right edge, measured from the table's left. With three columns of 3000, a cell
            // at column 0 spanning two ends at 6000.
            m_body += "\\cellx" + number((column + cell.columnSpan()) * width);
        }
        m_body += '\n';
        for (const QTextTableCell& cell : cells) {
            // The text of a cell from an earlier row was written there. Here it still needs an
            // empty \cell, as the row must hold as many as it has \cellx.
            if (cell.row() != row) {
                m_body += "\\pard\\intbl\\cell\n";
                continue;
            }
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (!it.currentBlock().isValid())
                    continue;
                // \par goes between paragraphs only; \cell ends the last one, and a \par before it
                // would add an empty line to the cell.
                if (!first)
                    m_body += "\\par\n";
                writeBlock(it.currentBlock(), true);
                first = false;
            }
            if (first)
                m_body += "\\pard\\intbl";
            m_body += "\\cell\n";
        }
        m_body += "\\row\n";
    }
    // Leaves table mode, so that what follows is not taken into the table.
    m_body += "\\pard\n";
}

void RtfWriter::writeParagraphFormat(const QTextBlock& block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    m_body += "\\pard\\plain";
    if (inTable)
        m_body += "\\intbl";
    m_body += "\\sb" + number(twips(format.topMargin())) + "\\sa" + number(twips(format.bottomMargin()));
    // The export styles its quotes with no margin of their own: the level still indents them.
    const int quote = format.intProperty(QTextFormat::BlockQuoteLevel) * 2 * indentStep;
    // The larger of margin and quote indent is taken, not their sum, so a quote with its own
    // margin is not indented twice. Quote level 1 gives 720 twips; a margin of 40 points, 800
    // twips, would win over it.
    int left = std::max(twips(format.leftMargin()), quote) + format.indent() * indentStep;
    if (const QTextList* list = block.textList()) {
        left += list->format().indent() * indentStep;
        // Pulls the first line back one step, to where the marker stands; the tab after the marker
        // then brings the text to the left indent, level with the wrapped lines.
        if (!listMarker(block).isEmpty())
            m_body += "\\fi-" + number(indentStep);
    }
    if (left > 0)
        m_body += "\\li" + number(left);
    switch (format.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        m_body += "\\qc";
        break;
    case Qt::AlignRight:
        m_body += "\\qr";
        break;
    default:
        break;
    }
    // \plain reset the character format, so face and size are set again. The closing space ends
    // the control word before any text.
    m_body += "\\f0\\fs" + number(bodyHalfPoints) + ' ';
}

void RtfWriter::writeBlock(const QTextBlock& block, bool inTable)
{
    writeParagraphFormat(block, inTable);
    if (block.textList()) {
        const QString marker = listMarker(block);
        if (!marker.isEmpty())
            m_body += escaped(marker) + "\\tab ";
    }
    writeRuns(block);
}

// Runs that share a link go into one field, so the link is one piece of text.
void RtfWriter::writeRuns(const QTextBlock& block)
{
    const int heading = block.blockFormat().headingLevel();
    QString openLink;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        // Anchors without a target have an empty href and count as plain text. The three braces
        // close the result's inner group, the result and the field, matching the three left open
        // when a field starts.
        if (href != openLink) {
            if (!openLink.isEmpty())
                m_body += "}}}";
            if (!href.isEmpty())
                m_body += "{\\field{\\*\\fldinst{" + fieldText(href) + "}}{\\fldrslt{";
            openLink = href;
        }
        if (format.isImageFormat())
            writePicture(format.toImageFormat());
        else
            writeRun(format, fragment.text(), heading);
    }
    if (!openLink.isEmpty())
        m_body += "}}}";
}

// Each run is a group of its own, so its formats end with the closing brace and cannot reach the
// next run.
void RtfWriter::writeRun(const QTextCharFormat& format, QStringView text, int headingLevel)
{
    m_body += '{';
    if (isMonospaced(format))
        m_body += "\\f1";
    // In a heading the level sets the size and any size in the run's own format is ignored. The
    // size is written only where it differs from the one the paragraph already set.
    const int size = headingLevel > 0 ? headingHalfPoints(headingLevel) : relativeHalfPoints(format);
    if (size != bodyHalfPoints)
        m_body += "\\fs" + number(size);
    if (headingLevel > 0 || format.fontWeight() >= QFont::DemiBold)
        m_body += "\\b";
    if (format.fontItalic())
        m_body += "\\i";
    if (format.fontUnderline())
        m_body += "\\ul";
    if (format.fontStrikeOut())
        m_body += "\\strike";
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        m_body += "\\cf" + number(colourIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        const QByteArray index = number(colourIndex(format.background().color()));
        // Both background controls get the same entry, so a reader that knows just one of them
        // still shows the colour.
        m_body += "\\chcbpat" + index + "\\highlight" + index;
    }
    // A space ends the last control word; with none it would be text.
    if (!m_body.endsWith('{'))
        m_body += ' ';
    m_body += escaped(text) + '}';
}

// PNG and JPEG bytes go in as they are; any other picture is converted to PNG.
void RtfWriter::writePicture(const QTextImageFormat& format)
{
    const std::optional<QByteArray> found = m_pictures(format.name());
    if (!found)
        return;
    QByteArray bytes = *found;
    // Decoded even when the bytes go in unchanged: the size is needed below, and a picture Qt
    // cannot read is left out.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return;
    QByteArray kind;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        kind = "\\pngblip";
    } else if (bytes.startsWith("\xff\xd8\xff")) {
        kind = "\\jpegblip";
    } else {
        const std::optional<QByteArray> png = ExportImages::png(image);
        if (!png)
            return;
        bytes = *png;
        kind = "\\pngblip";
    }
    qreal width = format.width() > 0 ? format.width() : image.width();
    // A missing height follows the picture's proportions: 200 wide for a 400 by 300 picture gives
    // 150. The maximum guards the division.
    qreal height = format.height() > 0 ? format.height() : width * image.height() / std::max(1, image.width());
    m_body += "{\\pict" + kind + "\\picw" + number(image.width()) + "\\pich" + number(image.height()) + "\\picwgoal"
        + number(twips(width)) + "\\pichgoal" + number(twips(height)) + '\n' + hex(bytes) + '}';
}

} // namespace bw
