/*
 * Finds a metadata block at the very start of a text by testing the first line, then walking on
 * line by line until one closes it; without a closing line there is no block.
 */
#include "document/markdown/FrontMatter.h"

#include "text/LineRule.h"

namespace bw::FrontMatter {

namespace {

// The line without its trailing spaces, tabs, carriage returns and line feeds.
QStringView trimmed(QStringView line)
{
    while (!line.isEmpty()) {
        const QChar c = line.back();
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        line.chop(1);
    }
    return line;
}

QStringView lineOf(const QString& text, TextRange line)
{
    return QStringView(text).sliced(line.location, line.length);
}

} // namespace

std::optional<TextRange> range(const QString& text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1String("---")))
        return std::nullopt;
    LineRule::Bounds line = LineRule::lineBounds(text, {0, 0});
    // The prefix test also passes "----" or "---a"; comparing the whole trimmed line refuses them.
    if (trimmed(lineOf(text, line.range())) != u"---")
        return std::nullopt;
    while (line.end < text.size()) {
        line = LineRule::lineBounds(text, {line.end, 0});
        if (isFence(lineOf(text, line.range()))) {
            qsizetype end = line.end;
            // Only the line break is dropped, trailing spaces stay: for "---\na: 1\n---\n" the end
            // goes from 13 to 12, giving {0, 12}.
            while (end > line.start && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
                --end;
            return TextRange{0, end};
        }
    }
    return std::nullopt;
}

bool isFence(QStringView line)
{
    const QStringView content = trimmed(line);
    return content == u"---" || content == u"...";
}

} // namespace bw::FrontMatter
