#include "document/markdown/ReferenceDefinition.h"

#include "text/CharacterSets.h"
#include "text/RegexClasses.h"

namespace bw::ReferenceDefinition {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether what follows a footnote label's "]:" looks like a link destination: nothing, "<", one
// word to the end of the line, or a word and the start of a title. Every label inside one word
// shares that word's end and what comes after it, so those are read once per word.
class DestinationTest {
public:
    DestinationTest(const QString& text, qsizetype end)
        : m_text(text)
        , m_end(end)
    {
    }

    // Calls must come with positions that never go back.
    bool follows(qsizetype position)
    {
        position = afterSpacesAndTabs(position);
        if (endsLine(position) || m_text[position] == u'<')
            return true;
        if (isSpace(position))
            return false;
        if (m_wordEnd <= position) {
            m_wordEnd = position;
            while (m_wordEnd < m_end && !isSpace(m_wordEnd))
                ++m_wordEnd;
            m_titleOrLineEndFollows = titleOrLineEndFollows(m_wordEnd);
        }
        return m_titleOrLineEndFollows;
    }

private:
    qsizetype afterSpacesAndTabs(qsizetype position) const
    {
        while (position < m_end && isSpaceOrTab(m_text[position]))
            ++position;
        return position;
    }

    bool endsLine(qsizetype position) const
    {
        return position == m_end || CharacterSets::isNewline(m_text[position].unicode());
    }

    bool isSpace(qsizetype position) const { return RegexClasses::isSpace(m_text[position].unicode()); }

    bool titleOrLineEndFollows(qsizetype wordEnd) const
    {
        const qsizetype next = afterSpacesAndTabs(wordEnd);
        if (endsLine(next))
            return true;
        const QChar c = m_text[next];
        return next > wordEnd && (c == u'"' || c == u'\'' || c == u'(');
    }

    const QString& m_text;
    qsizetype m_end;
    qsizetype m_wordEnd = -1;
    bool m_titleOrLineEndFollows = false;
};

} // namespace

bool occursIn(const QString& text, TextRange range)
{
    const qsizetype end = range.max();
    DestinationTest destination(text, end);
    // Labels run from a "[" to the next "]" or line feed; these say which kinds of label the
    // current run has opened, with at least one character inside.
    bool plainLabel = false;
    bool footnoteLabel = false;
    for (qsizetype i = range.location; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            plainLabel = footnoteLabel = false;
        } else if (c == u']') {
            if ((plainLabel || footnoteLabel) && i + 1 < end && text[i + 1] == u':'
                && (plainLabel || destination.follows(i + 2)))
                return true;
            plainLabel = footnoteLabel = false;
        } else if (c == u'[' && i + 1 < end) {
            const auto insideLabel = [&](qsizetype p) { return p < end && text[p] != u']' && text[p] != u'\n'; };
            if (text[i + 1] != u'^')
                plainLabel = plainLabel || insideLabel(i + 1);
            else
                footnoteLabel = footnoteLabel || insideLabel(i + 2);
        }
    }
    return false;
}

} // namespace bw::ReferenceDefinition
