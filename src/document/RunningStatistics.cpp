#include "document/RunningStatistics.h"

#include "document/markdown/FrontMatter.h"
#include "text/LineRule.h"
#include "text/SideBySide.h"

namespace bw {

RunningStatistics::RunningStatistics(const QString& text)
    : m_opensWithDashes(text.startsWith(QLatin1String("---")))
    , m_lines(countLines(text, 0, text.size(), true))
{
    for (const Line& line : m_lines)
        add(line, 1);
}

void RunningStatistics::update(const QString& text, const TextChange& change)
{
    // A change at a line's start can join it to the line before (a line feed typed after a
    // carriage return, a character deleted between them), so that line is counted again too. The
    // end of the line holding the change's end stays a boundary: its terminator is untouched.
    Position first = lineAt(change.range.location);
    if (first.line > 0) {
        --first.line;
        first.start -= m_lines[size_t(first.line)].length;
    }
    const Position last = lineAt(change.oldEnd());
    const qsizetype oldEnd = last.start + m_lines[size_t(last.line)].length;

    m_opensWithDashes = text.startsWith(QLatin1String("---"));
    const bool toTheEnd = last.line == qsizetype(m_lines.size()) - 1;
    std::vector<Line> counted = countLines(text, first.start, oldEnd + change.changeInLength(), toTheEnd);
    const auto from = m_lines.begin() + first.line;
    const auto to = m_lines.begin() + last.line + 1;
    for (auto line = from; line != to; ++line)
        add(*line, -1);
    for (const Line& line : counted)
        add(line, 1);
    const auto replaced = to - from;
    const auto shared = std::min<qsizetype>(replaced, qsizetype(counted.size()));
    std::copy(counted.begin(), counted.begin() + shared, from);
    if (replaced > shared)
        m_lines.erase(from + shared, to);
    else
        m_lines.insert(from + shared, counted.begin() + shared, counted.end());
    m_recent = first;
}

DocumentStatistics RunningStatistics::afterFrontMatter() const
{
    const bool opens = m_opensWithDashes && m_lines.front().isFence;
    if (!opens || m_fences < 2)
        return m_total;
    DocumentStatistics statistics = m_total;
    for (const Line& line : m_lines) {
        statistics.characters -= line.statistics.characters;
        statistics.words -= line.statistics.words;
        if (line.isFence && &line != &m_lines.front())
            break;
    }
    return statistics;
}

std::vector<RunningStatistics::Line> RunningStatistics::countLines(
    const QString& whole, qsizetype from, qsizetype to, bool toTheEnd)
{
    const QStringView stretch = QStringView(whole).mid(from, to - from);
    std::vector<LineRule::Bounds> bounds = LineRule::lines(stretch);
    // A stretch short of the last line ends with a terminator, after which LineRule sees an
    // empty line that is not the text's.
    if (!toTheEnd)
        bounds.pop_back();
    // A long stretch (a whole text pasted or put back by undo) is counted in groups of lines side by side.
    std::vector<Line> lines(bounds.size());
    const size_t groups = SideBySide::pieceCount(stretch.size(), SideBySide::leastPiece);
    SideBySide::run(groups, [&](size_t group) {
        const size_t end = bounds.size() * (group + 1) / groups;
        for (size_t i = bounds.size() * group / groups; i < end; ++i) {
            const QStringView text = stretch.sliced(bounds[i].start, bounds[i].end - bounds[i].start);
            lines[i] = {text.size(), DocumentStatistics(text), FrontMatter::isFence(text)};
        }
    });
    return lines;
}

RunningStatistics::Position RunningStatistics::lineAt(qsizetype offset) const
{
    Position at = m_recent;
    if (at.line >= qsizetype(m_lines.size()))
        at = {};
    while (at.line > 0 && offset < at.start) {
        --at.line;
        at.start -= m_lines[size_t(at.line)].length;
    }
    const qsizetype last = qsizetype(m_lines.size()) - 1;
    while (at.line < last && offset >= at.start + m_lines[size_t(at.line)].length) {
        at.start += m_lines[size_t(at.line)].length;
        ++at.line;
    }
    return at;
}

void RunningStatistics::add(const Line& line, int sign)
{
    m_total.characters += sign * line.statistics.characters;
    m_total.words += sign * line.statistics.words;
    m_fences += sign * int(line.isFence);
}

} // namespace bw
