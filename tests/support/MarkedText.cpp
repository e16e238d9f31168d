/*
 * Converts between a text with selection markers in it and a plain text with a range, so that key
 * tests can state both sides as readable strings. expectKeys() parses each row, hands it to the
 * handler and compares the marked form of the outcome with the expected one.
 */
#include "MarkedText.h"

#include <gtest/gtest.h>

namespace bw::test {

namespace {

constexpr QChar caret = u'‸';
constexpr QChar selectionStart = u'⟦';
constexpr QChar selectionEnd = u'⟧';

} // namespace

MarkedText MarkedText::parse(const QString& marked)
{
    MarkedText result;
    qsizetype start = -1;
    qsizetype end = -1;
    for (const QChar c : marked) {
        if (c == caret) {
            // Markers are never appended, so the size so far is the marker's offset in the plain
            // text: "a⟦bc⟧d" gives "abcd" with location 1 and length 2.
            start = end = result.text.size();
        } else if (c == selectionStart) {
            start = result.text.size();
        } else if (c == selectionEnd) {
            end = result.text.size();
        } else {
            result.text += c;
        }
    }
    EXPECT_TRUE(start >= 0 && end >= start) << "no selection in " << marked.toStdString();
    // The expectation above records a failure but does not stop, so missing or reversed markers
    // are clamped to a non-negative range.
    result.selection = {std::max<qsizetype>(start, 0), std::max<qsizetype>(end - start, 0)};
    return result;
}

QString MarkedText::written() const
{
    QString marked = text;
    if (selection.isEmpty()) {
        marked.insert(selection.location, caret);
    } else {
        // The end marker goes in first; inserting the start marker before it would shift the end
        // by one.
        marked.insert(selection.max(), selectionEnd);
        marked.insert(selection.location, selectionStart);
    }
    return marked;
}

QString afterChange(const MarkedText& before, const std::optional<ProposedChange>& change)
{
    if (!change)
        return QStringLiteral("none");
    EXPECT_TRUE(change->fits(before.text.size())) << before.written().toStdString();
    const MarkedText after{change->applied(before.text), change->selection};
    EXPECT_LE(after.selection.max(), after.text.size()) << before.written().toStdString();
    return after.written();
}

void expectKeys(const KeyHandler& handler, std::initializer_list<KeyCase> cases)
{
    for (const KeyCase& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(afterChange(before, handler(before.text, before.selection)), QString::fromUtf16(c.after))
            << before.written().toStdString();
    }
}

} // namespace bw::test
