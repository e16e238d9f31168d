#include "styling/LinkDetector.h"

#include "text/ForwardSearch.h"
#include "text/Regex.h"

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

} // namespace

std::vector<Link> links(const QString& text, TextRange range)
{
    std::vector<Link> found;
    const QStringView searched = QStringView(text).mid(range.location, range.length);
    if (ForwardSearch::indexIn(searched, u"://") < 0 && !searched.contains(u"www.", Qt::CaseInsensitive))
        return found;
    candidatePattern().enumerateMatches(text, range, [&](const RegexMatch& match, bool&) {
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
    return found;
}

} // namespace bw::LinkDetector
