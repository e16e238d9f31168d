/*
 * Finds the comment thread that starts at a character and composes the styled text its bubble
 * shows. The lookup cuts out the paragraph around the index and lets CommentThreads parse just
 * that stretch. bubbleText then joins the thread's entries piece by piece, taking fonts and
 * colours from the application's current settings on each call.
 */
#include "editor/popups/CommentHits.h"

#include "commands/LongDate.h"
#include "document/markdown/CodeRangeCollector.h"
#include "editor/popups/PlainWords.h"
#include "platform/Font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>

namespace bw::CommentHits {

namespace {

qreal normalPoints()
{
    return Font::pointSize(QGuiApplication::font());
}

void append(AttributedText& text, const QString& piece, const QFont& font, const QColor& colour)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = colour;
    // Replacing an empty range at the end appends the piece.
    text.replaceCharacters({text.length(), 0}, AttributedText(piece, attributes));
}

QString abbreviatedDate(const QDateTime& date)
{
    const QLocale locale;
    QString pattern = LongDate::pattern(locale);
    // A pattern such as "d MMMM yyyy" becomes "d MMM yyyy", which shortens the month's name.
    pattern.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return locale.toString(date.date(), pattern) + u' ' + locale.toString(date.time(), QLocale::ShortFormat);
}

} // namespace

std::optional<CommentThreads::Thread> thread(
    qsizetype index, const QString& text, const std::vector<TextRange>& codeRanges)
{
    if (index < 0 || index >= text.size())
        return std::nullopt;
    // Blank lines bound the search. In "ab\n\ncdef\n\ngh" with index 5, the break before is at 2,
    // so start is 4; the break after is at 8, so end is 9 and "cdef\n" is searched.
    const QLatin1String blankLine("\n\n");
    const qsizetype before = QStringView(text).left(index).lastIndexOf(blankLine);
    const qsizetype start = before < 0 ? 0 : before + 2;
    const qsizetype after = text.indexOf(blankLine, index);
    const qsizetype end = after < 0 ? text.size() : after + 1;
    for (const CommentThreads::Thread& found :
        CommentThreads::threads(text, {start, std::max<qsizetype>(end - start, 0)}, codeRanges))
        if (found.full.location == index)
            return found;
    return std::nullopt;
}

std::optional<CommentThreads::Thread> thread(qsizetype index, const QString& text)
{
    // Checked here as well, so that an index outside the text doesn't cost a parse of the whole
    // document.
    if (index < 0 || index >= text.size())
        return std::nullopt;
    return thread(index, text, CodeRangeCollector::codeRanges(text));
}

QFont regularFont()
{
    return Font::system(normalPoints());
}

QFont boldFont()
{
    return Font::system(normalPoints(), Font::Weight::bold);
}

QFont smallFont()
{
    const qreal smallest = Font::pointSize(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    // At least 2 points below normal: with a normal size of 10, a smallest readable size of 9
    // gives 8, and one of 7 stays 7.
    return Font::system(std::min(smallest, normalPoints() - 2));
}

AttributedText bubbleText(const CommentThreads::Thread& thread)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor label = palette.color(QPalette::Text);
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    AttributedText text;
    for (size_t i = 0; i < thread.entries.size(); ++i) {
        const CommentThreads::Entry& entry = thread.entries[i];
        if (i > 0)
            append(text, QStringLiteral("\n\n"), smallFont(), label);
        if (entry.author)
            append(text, *entry.author, boldFont(), label);
        // The two spaces only separate the date from an author; an entry with neither gets no
        // header line at all.
        if (entry.date)
            append(text, (entry.author ? QStringLiteral("  ") : QString()) + abbreviatedDate(*entry.date), smallFont(),
                secondary);
        if (entry.author || entry.date)
            append(text, QStringLiteral("\n"), regularFont(), label);
        append(text, PlainWords::of(entry.text), regularFont(), label);
    }
    return text;
}

} // namespace bw::CommentHits
