#include "styling/LinkDetector.h"

#include "text/ForwardSearch.h"
#include "text/Regex.h"
#include "text/RegexClasses.h"

namespace bw::LinkDetector {

namespace {

const Regex& candidatePattern()
{
    // A scheme or "www." that starts a word, then everything up to a character no address holds.
    static const Regex pattern(
        QStringLiteral(R"((?<![A-Za-z0-9+.\-])(?:([A-Za-z][A-Za-z0-9+.\-]*://)|(www\.))[^\s<>"`]+)"),
        Regex::CaseInsensitive);
    return pattern;
}

bool isTrailingPunctuation(QChar c)
{
    return QStringView(u".,:;!?'\"*_~").contains(c);
}

// The end of the candidate once trailing punctuation and unmatched closing brackets are cut.
qsizetype trimmedEnd(const QString& text, qsizetype start, qsizetype end)
{
    while (end > start) {
        const QChar last = text[end - 1];
        if (isTrailingPunctuation(last)) {
            --end;
            continue;
        }
        const QChar opening = last == u')' ? u'(' : last == u']' ? u'[' : QChar();
        if (opening.isNull())
            break;
        const QStringView candidate = QStringView(text).mid(start, end - start);
        if (candidate.count(opening) >= candidate.count(last))
            break;
        --end;
    }
    return end;
}

// Something must follow the prefix: anything after "://", a host name after "www.".
bool hasBody(const QString& text, qsizetype bodyStart, qsizetype end, bool web)
{
    return bodyStart < end && (!web || text[bodyStart].isLetterOrNumber());
}

// The words of the range, between the white space of the pattern's \s, that hold "://" or "www.",
// in order: a candidate holds one of these and no white space, so it lies inside one of these
// words. A line with a link in it is then searched around the link alone.
std::vector<TextRange> wordsWithAddressMarks(const QString& text, TextRange range)
{
    const QStringView searched = QStringView(text).mid(range.location, range.length);
    std::vector<qsizetype> marks;
    for (qsizetype at = ForwardSearch::indexIn(searched, u"://"); at >= 0;
         at = ForwardSearch::indexIn(searched, u"://", at + 1))
        marks.push_back(at);
    for (qsizetype at = searched.indexOf(u"www.", 0, Qt::CaseInsensitive); at >= 0;
         at = searched.indexOf(u"www.", at + 1, Qt::CaseInsensitive))
        marks.push_back(at);
    std::sort(marks.begin(), marks.end());
    std::vector<TextRange> words;
    qsizetype wordEnd = -1;
    for (const qsizetype mark : marks) {
        if (mark < wordEnd)
            continue;
        qsizetype start = mark;
        while (start > 0 && !RegexClasses::isSpace(searched[start - 1].unicode()))
            --start;
        wordEnd = mark;
        while (wordEnd < searched.size() && !RegexClasses::isSpace(searched[wordEnd].unicode()))
            ++wordEnd;
        words.push_back({range.location + start, wordEnd - start});
    }
    return words;
}

// The links the pattern finds in the word.
void addLinks(const QString& text, TextRange word, std::vector<Link>& found)
{
    candidatePattern().enumerateMatches(text, word, [&](const RegexMatch& match, bool&) {
        const TextRange whole = match.range();
        const TextRange prefix = match.range(1).isFound() ? match.range(1) : match.range(2);
        const bool web = !match.range(1).isFound();
        const qsizetype end = trimmedEnd(text, whole.location, whole.max());
        if (!hasBody(text, prefix.max(), end, web))
            return;
        const TextRange linkRange{whole.location, end - whole.location};
        const QString address = text.mid(linkRange.location, linkRange.length);
        const QUrl url(web ? QStringLiteral("http://") + address : address, QUrl::TolerantMode);
        if (url.isValid())
            found.push_back({linkRange, url});
    });
}

} // namespace

std::vector<Link> links(const QString& text, TextRange range)
{
    std::vector<Link> found;
    for (const TextRange word : wordsWithAddressMarks(text, range))
        addLinks(text, word, found);
    return found;
}

} // namespace bw::LinkDetector
