/*
 * Writes laid-out screenplay pages as text that tests can compare, and lays out a screenplay with
 * a chosen page length. Pages are dumped row by row, and each row's cells go through the other
 * dump, which joins equally styled characters.
 */
#include "PagesDump.h"

#include "document/screenplay/Screenplay.h"

namespace bw::test {

namespace {

QString style(const ScreenplayPages::Cell& cell)
{
    return QString(cell.bold ? "b" : "") + (cell.italic ? "i" : "") + (cell.underline ? "u" : "");
}

QString number(double value)
{
    // Drops trailing zeros, so 3.0 reads "3" and 2.5 stays "2.5".
    return QString::number(value, 'g', 6);
}

} // namespace

QString dump(const ScreenplayPages::Cells& cells)
{
    QString text;
    QString open;
    for (const ScreenplayPages::Cell& cell : cells) {
        const QString marks = style(cell);
        // Marks are written only where the style changes: a bold "a" followed by a bold italic "b"
        // gives "<b>a</><bi>b</>".
        if (marks != open) {
            if (!open.isEmpty())
                text += u"</>";
            if (!marks.isEmpty())
                text += u'<' + marks + u'>';
            open = marks;
        }
        text += QString::fromStdU16String(cell.character);
    }
    // A style that lasts to the end of the row still has to be closed.
    if (!open.isEmpty())
        text += u"</>";
    return text;
}

QString dump(const ScreenplayPages& pages)
{
    QString text;
    for (const ScreenplayPages::Page& page : pages.pages) {
        // A page without a number shows a dash.
        text += QStringLiteral("page ") + (page.number ? QString::number(*page.number) : QStringLiteral("-"));
        if (page.forcedAt)
            text += QStringLiteral(" forced at ") + QString::number(*page.forcedAt);
        text += u'\n';
        for (const ScreenplayPages::Row& row : page.rows)
            text += QStringLiteral("  %1 | %2 | %3\n").arg(number(row.row), number(row.line.column), dump(row.line.cells));
    }
    return text;
}

ScreenplayPages laidOut(const QString& text, int linesPerPage)
{
    ScreenplayPages::Layout layout;
    layout.linesPerPage = linesPerPage;
    return ScreenplayPages(Screenplay::parse(text), text, layout);
}

} // namespace bw::test
