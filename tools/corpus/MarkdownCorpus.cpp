/*
 * Writes a Markdown document up to a budget of UTF-8 bytes. A fixed opening and one review
 * paragraph come first, then random blocks for as long as they fit, then a paragraph of single
 * words for what is left. The helpers share one CorpusProse and its random sequence, so the number
 * and order of their draws decide the rest of the text. Where a statement would hold several draws
 * in no fixed order, some are taken into variables beforehand.
 */
#include "corpus/MarkdownCorpus.h"

#include "corpus/CorpusProse.h"

#include <QStringList>

#include <array>
#include <functional>

namespace bw::MarkdownCorpus {

namespace {

constexpr QStringView separator = u"\n\n";

// Measures without encoding the text, by the bounds UTF-8 sets: "a" counts one byte, "é" (U+00E9)
// two and "€" (U+20AC) three.
qint64 utf8Length(QStringView text)
{
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit))
            length += 2; // with its low surrogate, four bytes
        else
            length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return length;
}

QString listBlock(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    // Repeated entries are weights: half of the items get no indent, a third get two spaces and a
    // sixth get four. Each call draws anew, so levels vary within a list.
    const auto indent = [&] { return QString(2 * random.pick(std::array{0, 0, 0, 1, 1, 2}), u' '); };
    QStringList items;
    // Task lists take 30 per cent. The second draw splits the other 70 evenly between numbered and
    // bullet lists.
    if (random.fraction() < 0.3) {
        const int count = random.between(2, 6);
        for (int i = 0; i < count; ++i) {
            // With the words and the box drawn first, indent() is the only draw left in the call
            // below, and the open order of argument evaluation cannot change the sequence.
            const QString words = prose.words(random.between(2, 8));
            const QString box = random.fraction() < 0.5 ? QStringLiteral(" ") : QStringLiteral("x");
            items.append(QStringLiteral("%1- [%2] %3").arg(indent(), box, words));
        }
    } else if (random.fraction() < 0.5) {
        const int count = random.between(2, 6);
        for (int i = 0; i < count; ++i)
            items.append(QStringLiteral("%1. %2").arg(i + 1).arg(prose.words(random.between(3, 12))));
    } else {
        const int count = random.between(2, 7);
        for (int i = 0; i < count; ++i) {
            // Drawn before the indent for the same reason: the operands of + have no fixed order.
            const QString sentence = prose.sentence();
            items.append(indent() + QStringLiteral("- ") + sentence);
        }
    }
    return items.join(u'\n');
}

QString quoteBlock(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    if (random.fraction() < 0.4) {
        const QStringView kind = random.pick(std::array<QStringView, 4>{u"note", u"tip", u"warning", u"important"});
        const QString paragraph = prose.paragraph();
        const QString title = prose.title(3);
        return QStringLiteral("> [!%1] %2\n> %3").arg(kind.toString(), title, paragraph);
    }
    QStringList lines;
    const int count = random.between(1, 4);
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("> ") + prose.sentence());
    return lines.join(u'\n');
}

QString codeBlock(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    const QStringView language = random.pick(std::array<QStringView, 5>{u"python", u"swift", u"js", u"sql", u""});
    QStringList lines{QStringLiteral("```") + language.toString()};
    const int count = random.between(2, 10);
    // The draws in this chain do run from left to right, since C++17 evaluates the object of a
    // call before the arguments of that call.
    for (int i = 0; i < count; ++i)
        lines.append(
            QStringLiteral("    %1 = %2  # %3").arg(prose.word()).arg(random.between(0, 999)).arg(prose.words(3)));
    lines.append(QStringLiteral("```"));
    return lines.join(u'\n');
}

QString tableBlock(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    // Drawn once for the whole table, because a Markdown table needs as many delimiter cells as
    // header cells.
    const int columns = random.between(2, 5);
    const auto row = [&](const std::function<QString()>& cell) {
        QStringList cells;
        for (int i = 0; i < columns; ++i)
            cells.append(cell());
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    QStringList lines{row([&] { return prose.title(1); })};
    QStringList alignments;
    for (int i = 0; i < columns; ++i)
        alignments.append(
            random.pick(std::array<QStringView, 4>{u" --- ", u" :--- ", u" :---: ", u" ---: "}).toString());
    // The alignment cells bring their own spaces, so they are joined by bare bars, unlike the
    // cells of the other rows.
    lines.append(u'|' + alignments.join(u'|') + u'|');
    const int rows = random.between(2, 6);
    for (int i = 0; i < rows; ++i)
        lines.append(row([&] { return prose.words(random.between(1, 3)); }));
    return lines.join(u'\n');
}

QString block(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    // One draw picks the block, and each share is the gap between neighbouring bounds: lists get
    // 0.68 - 0.60, or 8 per cent. Paragraphs get the first 50 and the 8 left at the end. The
    // bounds must keep rising, or a branch would never be reached.
    const double r = random.fraction();
    if (r < 0.50)
        return prose.paragraph();
    if (r < 0.58) {
        // The title is drawn before the level, in a statement of its own, to fix the order of the
        // two.
        const QString title = prose.title(random.between(2, 6));
        return QString(random.between(1, 4), u'#') + u' ' + title;
    }
    if (r < 0.60) {
        const QString title = prose.title(3);
        return title + u'\n' + QString(title.size(), u'=');
    }
    if (r < 0.68)
        return listBlock(prose);
    if (r < 0.73)
        return quoteBlock(prose);
    if (r < 0.79)
        return codeBlock(prose);
    if (r < 0.84)
        return tableBlock(prose);
    if (r < 0.86)
        return QStringLiteral("$$\n\\int_0^{%1} \\frac{x^2}{1+x} \\, dx\n$$").arg(random.between(1, 9));
    if (r < 0.88)
        return QStringLiteral("![%1](assets/picture-%2.png)").arg(prose.words(2)).arg(random.between(1, 30));
    if (r < 0.90)
        return QStringLiteral("[^%1]: %2").arg(random.between(1, 40)).arg(prose.sentence());
    if (r < 0.91)
        return QStringLiteral("<!-- %1 -->").arg(prose.words(5));
    if (r < 0.92)
        return QStringLiteral("---");
    return prose.paragraph();
}

// The only marked words under review and the only "%%" comment, kept near the top: the body uses
// just the comment openers of the documents the benchmarks were first measured on, so a search
// for an opener that never comes still runs to the end of the text as it did there.
QString reviewParagraph(CorpusProse& prose)
{
    // These are drawn in another order than they appear in the paragraph, and the title comes
    // last. Moving a line changes the whole document for a given seed.
    const QString comment = prose.words(5);
    const QString words = prose.words(8);
    const QString thread = prose.thread(2);
    return prose.title(1) + u' ' + thread + u' ' + words + QStringLiteral(". %% ") + comment + QStringLiteral(" %%");
}

// A last paragraph of whole words that fits the bytes left, or nothing when none fits.
QString filler(CorpusProse& prose, qint64 bytes)
{
    QString text;
    while (true) {
        const QString word = prose.word();
        const QString longer = text.isEmpty() ? word : text + u' ' + word;
        // The extra byte is for the full stop. With 10 bytes left, "lorem" needs 6 and stays,
        // "lorem ipsum" needs 12 and ends the loop, giving "Lorem." Zero or fewer bytes refuse the
        // first word and return nothing.
        if (utf8Length(longer) + 1 > bytes)
            break;
        text = longer;
    }
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    return text + u'.';
}

} // namespace

QString generated(qint64 bytes, std::uint64_t seed)
{
    CorpusProse prose(seed);
    QStringList blocks{QStringLiteral("---\ntitle: Benchmark corpus\ntags: [bench]\n---"),
        QStringLiteral("# Benchmark Corpus"), reviewParagraph(prose)};
    // The final newline, and the separators counted with the block they come before.
    qint64 total = utf8Length(blocks.join(separator)) + 1;
    while (true) {
        QString next = block(prose);
        // The separator is ASCII, so its two characters are also two bytes.
        const qint64 length = separator.size() + utf8Length(next);
        // The first block that does not fit is dropped and ends the loop; no smaller one is tried.
        // With 950 of 1,000 bytes used, a block of 70 would reach 1,022, so the filler gets 1,000
        // - 950 - 2 = 48. A size below that of the opening makes this number negative, and the
        // opening stands alone.
        if (total + length > bytes) {
            if (const QString last = filler(prose, bytes - total - separator.size()); !last.isEmpty())
                blocks.append(last);
            break;
        }
        blocks.append(std::move(next));
        total += length;
    }
    return blocks.join(separator) + u'\n';
}

} // namespace bw::MarkdownCorpus
