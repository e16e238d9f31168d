#include "text/ComposedCharacters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace bw::ComposedCharacters {

namespace {

// Sequences never run across a control character or a line or paragraph separator, so the text
// around one of those is cut anyway; finding boundaries only between such cuts keeps each call
// proportional to the paragraph instead of the whole document.
bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool isCertainBoundary(const QString& text, qsizetype index)
{
    if (index <= 0 || index >= text.size())
        return true;
    const bool insideCrLf = text[index - 1] == u'\r' && text[index] == u'\n';
    return !insideCrLf && (isControl(text[index - 1]) || isControl(text[index]));
}

// A grapheme finder over the part of text between the certain boundaries around [from, to].
class Window {
public:
    Window(const QString& text, qsizetype from, qsizetype to)
        : m_start(certainBoundaryAtOrBefore(text, from))
        , m_finder(
              QTextBoundaryFinder::Grapheme, text.constData() + m_start, certainBoundaryAtOrAfter(text, to) - m_start)
    {
    }

    void setPosition(qsizetype index) { m_finder.setPosition(index - m_start); }
    bool isAtBoundary() const { return m_finder.isAtBoundary(); }
    qsizetype toPreviousBoundary() { return m_start + m_finder.toPreviousBoundary(); }
    qsizetype toNextBoundary() { return m_start + m_finder.toNextBoundary(); }

private:
    static qsizetype certainBoundaryAtOrBefore(const QString& text, qsizetype index)
    {
        while (!isCertainBoundary(text, index))
            --index;
        return index;
    }
    static qsizetype certainBoundaryAtOrAfter(const QString& text, qsizetype index)
    {
        while (!isCertainBoundary(text, index))
            ++index;
        return index;
    }

    qsizetype m_start;
    QTextBoundaryFinder m_finder;
};

} // namespace

TextRange rangeAt(const QString& text, qsizetype index)
{
    if (index >= text.size())
        return {text.size(), 0};
    index = std::max<qsizetype>(index, 0);
    Window window(text, index, index + 1);
    window.setPosition(index);
    const qsizetype start = window.isAtBoundary() ? index : window.toPreviousBoundary();
    window.setPosition(index);
    return {start, window.toNextBoundary() - start};
}

qsizetype sequenceStart(const QString& text, qsizetype index)
{
    return std::min(rangeAt(text, index).location, index);
}

TextRange rangeCovering(const QString& text, TextRange range)
{
    range = range.clampedTo(text.size());
    const qsizetype start = rangeAt(text, range.location).location;
    if (range.max() == text.size())
        return {start, text.size() - start};
    const qsizetype last = range.isEmpty() ? range.location : range.max() - 1;
    return {start, rangeAt(text, last).max() - start};
}

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype sequences = 0;
    while (finder.toNextBoundary() != -1)
        ++sequences;
    return sequences;
}

qsizetype previousBoundary(const QString& text, qsizetype index)
{
    if (index <= 0)
        return 0;
    index = std::min(index, text.size());
    Window window(text, index - 1, index);
    window.setPosition(index);
    return window.toPreviousBoundary();
}

qsizetype nextBoundary(const QString& text, qsizetype index)
{
    if (index >= text.size())
        return text.size();
    index = std::max<qsizetype>(index, 0);
    Window window(text, index, index + 1);
    window.setPosition(index);
    return window.toNextBoundary();
}

} // namespace bw::ComposedCharacters
