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

qsizetype countByFinder(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype sequences = 0;
    while (finder.toNextBoundary() != -1)
        ++sequences;
    return sequences;
}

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

qsizetype count(QStringView text)
{
    // ASCII, most of what writers type, is counted unit by unit, and the finder reads only the
    // stretches that hold anything else. They are cut between two ASCII letters, where a sequence
    // always ends and where the finder's script runs, which decide how Indic marks cluster, take
    // up in the stretch as they do in the whole text: a letter runs on or opens a run of its own
    // script, whatever stood before it.
    const auto isAscii = [](QChar c) { return c.unicode() < 0x80; };
    const auto isAsciiLetter = [](QChar c) { return (c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'z'; };
    qsizetype sequences = 0;
    qsizetype stretchStart = 0;
    bool plain = true;
    qsizetype lineEndPairs = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        plain = plain && isAscii(text[i - 1]);
        if (i < text.size()) {
            lineEndPairs += text[i - 1] == u'\r' && text[i] == u'\n' ? 1 : 0;
            if (!(isAsciiLetter(text[i - 1]) && isAsciiLetter(text[i])))
                continue;
        }
        // In ASCII a sequence ends after every unit but a CR before LF.
        sequences
            += plain ? i - stretchStart - lineEndPairs : countByFinder(text.sliced(stretchStart, i - stretchStart));
        stretchStart = i;
        plain = true;
        lineEndPairs = 0;
    }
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
