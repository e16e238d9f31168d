/*
 * Builds documents that strain a parser or writer by depth, by size or by odd characters. Each
 * builder returns a name, the text and a few marker words placed near its start, middle or
 * innermost point, and end, so output that lost a part can be told by the word it lacks. The last
 * function gathers them with fixed nesting depths and scaled sizes.
 */
#include "corpus/HostileDocuments.h"

#include <algorithm>
#include <cmath>

namespace bw::HostileDocuments {

namespace {

// At least 1, because the table and the footnotes name their last row or note among the words:
// 1,000 at a scale of 0.0001 rounds to 0 and becomes 1.
int scaled(int size, double scale)
{
    return std::max(1, int(std::lround(size * scale)));
}

} // namespace

Document nestedQuotes(int levels)
{
    return {QStringLiteral("%1 nested quotes").arg(levels),
        QStringLiteral("quotesopen\n\n") + QString(levels, u'>') + QStringLiteral(" innermostquote\n\nquotesclose\n"),
        {QStringLiteral("quotesopen"), QStringLiteral("innermostquote"), QStringLiteral("quotesclose")}};
}

Document nestedLists(int levels)
{
    // All the levels open on one line, "- - - innermostitem" for three, so the text grows by two
    // characters a level instead of by ever deeper indentation.
    return {QStringLiteral("%1 list levels").arg(levels),
        QStringLiteral("listsopen\n\n") + QStringLiteral("- ").repeated(levels)
            + QStringLiteral("innermostitem\n\nlistsclose\n"),
        {QStringLiteral("listsopen"), QStringLiteral("innermostitem"), QStringLiteral("listsclose")}};
}

Document nestedEmphasis(int levels)
{
    // The count is that of the asterisks on each side of the word.
    const QString stars(levels, u'*');
    return {QStringLiteral("%1 nested emphasis").arg(levels),
        QStringLiteral("emphasisopen ") + stars + QStringLiteral("innermostemphasis") + stars
            + QStringLiteral(" emphasisclose\n"),
        {QStringLiteral("emphasisopen"), QStringLiteral("innermostemphasis"), QStringLiteral("emphasisclose")}};
}

Document longLine(qsizetype bytes)
{
    static const QString filler = QStringLiteral("lorem ipsum dolor sit amet ");
    // The filler is 27 ASCII characters, so for 5,000,000 bytes each half repeats it 92,592 times,
    // and with the marker words the line comes to 4,999,997. The minimum of one repeat keeps the
    // words apart for tiny sizes.
    const qsizetype half = std::max<qsizetype>(bytes / 2 / filler.size(), 1);
    const QString run = filler.repeated(half);
    return {QStringLiteral("a %1-byte line").arg(bytes),
        QStringLiteral("linestart ") + run + QStringLiteral("linemiddle ") + run + QStringLiteral("lineend\n"),
        {QStringLiteral("linestart"), QStringLiteral("linemiddle"), QStringLiteral("lineend")}};
}

Document table(int rows, int columns)
{
    // Header, delimiter and body rows go through this one lambda, so their cell counts cannot
    // differ.
    const auto row = [&](const auto& cell) {
        QString line = QStringLiteral("|");
        for (int column = 0; column < columns; ++column)
            line += u' ' + cell(column) + QStringLiteral(" |");
        return line + u'\n';
    };
    const auto cellName = [](int r, int column) { return QStringLiteral("cell%1x%2").arg(r).arg(column); };
    QString text = row([](int column) { return QStringLiteral("head%1").arg(column); })
        + row([](int) { return QStringLiteral("---"); });
    for (int r = 0; r < rows; ++r)
        text += row([&](int column) { return cellName(r, column); });
    // Row and column make each cell's text unique: 1,000 rows of 100 give cell500x50 and
    // cell999x99 here. Both counts must be at least 1, or the last cell named would not exist.
    return {QStringLiteral("a table of %1 × %2").arg(rows).arg(columns), text,
        {QStringLiteral("head0"), cellName(rows / 2, columns / 2), cellName(rows - 1, columns - 1)}};
}

Document footnotes(int count)
{
    QString text;
    // Single newlines keep all the references in one paragraph; the empty line after the loop ends
    // it before the definitions.
    for (int n = 1; n <= count; ++n)
        text += QStringLiteral("Sentence%1 with a note.[^%1]\n").arg(n);
    text += u'\n';
    for (int n = 1; n <= count; ++n)
        text += QStringLiteral("[^%1]: notetext%1\n").arg(n);
    // Rounded up so that it names a note that exists: 1 for one note, 5,000 for 10,000.
    const int middle = (count + 1) / 2;
    return {QStringLiteral("%1 footnotes").arg(count), text,
        {QStringLiteral("Sentence1"), QStringLiteral("notetext%1").arg(middle),
            QStringLiteral("notetext%1").arg(count)}};
}

Document controlCharacters()
{
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            controls += QChar(c);
    controls += QChar(0xFFFE);
    controls += QChar(0xFFFF);
    // The word with controls right behind it, "controlsglued", is not in the list; the listed ones
    // have white space or the edge of the text on both sides.
    return {QStringLiteral("control characters"),
        QStringLiteral("controlsbefore ") + controls + QStringLiteral(" controlsglued") + controls
            + QStringLiteral("\n\n- controlsitem ") + controls + QStringLiteral("\n\ncontrolsafter\n"),
        {QStringLiteral("controlsbefore"), QStringLiteral("controlsitem"), QStringLiteral("controlsafter")}};
}

Document invalidUtf8()
{
    // Decoding puts replacement characters where the bytes are malformed, so the text holds those
    // and not the raw bytes.
    return {QStringLiteral("invalid UTF-8"),
        QString::fromUtf8("invalidbefore \xff\xfe\xc3 invalidmiddle \xed\xa0\x80\xc0\xaf invalidafter\n"),
        {QStringLiteral("invalidbefore"), QStringLiteral("invalidmiddle"), QStringLiteral("invalidafter")}};
}

Document nul()
{
    // The NULs stand between words, at the end of a paragraph and inside a code span. A reader
    // that takes the text as zero-terminated would stop before "nulmiddle".
    return {QStringLiteral("NUL"),
        QStringLiteral("nulbefore ") + QChar(0) + QStringLiteral(" nulmiddle") + QChar(0) + QStringLiteral("\n\n`code")
            + QChar(0) + QStringLiteral("` nulafter\n"),
        {QStringLiteral("nulbefore"), QStringLiteral("nulmiddle"), QStringLiteral("nulafter")}};
}

std::vector<Document> all(double sizeScale)
{
    // A scale of 0.1 gives a line of 500,000 bytes, 100 rows and 1,000 notes, while the nesting
    // and the 100 columns stay as they are.
    return {nestedQuotes(18'000), nestedLists(8'000), nestedLists(50'000), nestedEmphasis(20'000),
        longLine(scaled(5'000'000, sizeScale)), table(scaled(1'000, sizeScale), 100),
        footnotes(scaled(10'000, sizeScale)), controlCharacters(), invalidUtf8(), nul()};
}

} // namespace bw::HostileDocuments
