#include "document/markdown/FrontMatter.h"

#include "text/LineRule.h"

namespace bw::FrontMatter {

namespace {

// The line without its trailing spaces, tabs, carriage returns and line feeds.
QStringView trimmed(const QString& text, TextRange line)
{
    qsizetype end = line.max();
    while (end > line.location) {
        const QChar c = text[end - 1];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        --end;
    }
    return QStringView(text).sliced(line.location, end - line.location);
}

} // namespace

std::optional<TextRange> range(const QString& text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1String("---")))
        return std::nullopt;
    LineRule::Bounds line = LineRule::lineBounds(text, {0, 0});
    if (trimmed(text, line.range()) != u"---")
        return std::nullopt;
    while (line.end < text.size()) {
        line = LineRule::lineBounds(text, {line.end, 0});
        const QStringView content = trimmed(text, line.range());
        if (content == u"---" || content == u"...") {
            qsizetype end = line.end;
            while (end > line.start && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
                --end;
            return TextRange{0, end};
        }
    }
    return std::nullopt;
}

} // namespace bw::FrontMatter
