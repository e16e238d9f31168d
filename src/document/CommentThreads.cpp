/*
 * Finds, writes and removes review threads kept as markup in the text. threads() and thread()
 * share one scan, unparsedThreads(), which collects extents only; withEntriesRead() then fills in
 * author, date and text, so a caret lookup parses one thread instead of its whole paragraph.
 * addRange() and written() supply the range and the entry for a new comment, while resolve() and
 * replacingThreadsChange() build the edits that take markup out. All ranges are offsets into the
 * text they were found in, so a Thread kept across an edit has to be checked again, as resolve()
 * does.
 */
#include "document/CommentThreads.h"

#include "text/CharacterSets.h"
#include "text/ForwardSearch.h"
#include "text/LineRule.h"
#include "text/Regex.h"
#include "text/RegexClasses.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace bw::CommentThreads {

namespace {

constexpr QStringView wordsOpen = u"{==";
constexpr QStringView wordsClose = u"==}";
constexpr QStringView entryOpen = u"{>>";
constexpr QStringView entryClose = u"<<}";

bool overlapsAny(const std::vector<TextRange>& ranges, TextRange range)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](TextRange other) { return other.intersects(range); });
}

bool holdsAt(const QString& text, qsizetype location, QStringView needle)
{
    // mid() would take a negative location as the text's start and could match there, hence the
    // first test. Past the end it gives an empty view, which does not start with a delimiter.
    return location >= 0 && QStringView(text).mid(location).startsWith(needle);
}

// Expects a range that starts with "{>>" and ends with a separate "<<}", as entriesFrom() finds
// them; a shorter one would make the content length negative.
Entry parsedEntry(const QString& text, TextRange full)
{
    const TextRange content{full.location + entryOpen.size(), full.length - entryOpen.size() - entryClose.size()};
    Entry entry;
    entry.full = full;
    if (const auto found = signature(text, content)) {
        entry.author = text.mid(found->author.location, found->author.length);
        // The date can stay empty beside a known author, when the stamp has the right shape but
        // names no real day or time.
        entry.date = stampDate(QStringView(text).mid(found->stamp.location, found->stamp.length));
        entry.textLocation = found->end;
    } else {
        entry.textLocation = content.location;
    }
    // Only the copied text is trimmed; textLocation stays where the signature ended, so it may
    // point at white space before the first word.
    entry.text = CharacterSets::trimmedWhitespace(text.mid(entry.textLocation, content.max() - entry.textLocation));
    return entry;
}

// One forward-only search per delimiter over the range being scanned: the scan asks for each at
// positions that never move back, so unclosed openers send it over no unit twice.
struct Delimiters {
    Delimiters(const QString& text, qsizetype end)
        : wordsOpeners(text, wordsOpen, end)
        , entryOpeners(text, entryOpen, end)
        , wordsClosers(text, wordsClose, end)
        , entryClosers(text, entryClose, end)
        , blankLines(text, u"\n\n", end)
        , blankCrLfLines(text, u"\n\r\n", end)
    {
    }

    // The second search is needed for CRLF texts, where "\r\n\r\n" holds no "\n\n".
    bool crossesBlankLine(TextRange range) { return blankLines.occursIn(range) || blankCrLfLines.occursIn(range); }

    ForwardSearch wordsOpeners;
    ForwardSearch entryOpeners;
    ForwardSearch wordsClosers;
    ForwardSearch entryClosers;
    ForwardSearch blankLines;
    ForwardSearch blankCrLfLines;
};

// Entries that follow one another from position, with nothing in between; only their extents,
// which parsedEntry() reads.
std::vector<Entry> entriesFrom(const QString& text, qsizetype position, qsizetype end, Delimiters& delimiters,
    const std::vector<TextRange>& avoiding)
{
    std::vector<Entry> entries;
    // An entry that is unclosed, touches an avoided range or crosses a blank line ends the chain,
    // but the ones before it are kept. "{>>a<<}{>>b<<}" from 0 gives {0, 7} and {7, 7}.
    while (end - position >= entryOpen.size() && holdsAt(text, position, entryOpen)) {
        const qsizetype close = delimiters.entryClosers.next(position + entryOpen.size());
        if (close < 0)
            break;
        const TextRange full{position, close + entryClose.size() - position};
        if (overlapsAny(avoiding, full) || delimiters.crossesBlankLine(full))
            break;
        entries.push_back(Entry{full, std::nullopt, std::nullopt, QString(), 0});
        position = full.max();
    }
    return entries;
}

// The threads in the range, each entry read for its extent alone, up to the first that starts at
// or past `until`.
std::vector<Thread> unparsedThreads(
    const QString& text, TextRange range, const std::vector<TextRange>& avoiding, qsizetype until)
{
    std::vector<Thread> found;
    const TextRange scan = range.clampedTo(text.size());
    const qsizetype end = scan.max();
    Delimiters delimiters(text, end);
    qsizetype position = scan.location;
    while (position < end) {
        const qsizetype words = delimiters.wordsOpeners.next(position);
        const qsizetype bare = delimiters.entryOpeners.next(position);
        if (words < 0 && bare < 0)
            break;
        // Whichever opener comes first starts the thread. A bare comment is thus one that no
        // marked words directly precede.
        const bool hasWords = words >= 0 && (bare < 0 || words < bare);
        const qsizetype start = hasWords ? words : bare;
        // Openers are met in text order, so all later ones start at or past the limit too.
        if (start >= until)
            break;
        Thread thread;
        qsizetype entriesStart = start;
        if (hasWords) {
            const qsizetype close = delimiters.wordsClosers.next(start + wordsOpen.size());
            const TextRange marked{start, close + wordsClose.size() - start};
            // close must be tested for -1 first, because marked means nothing then. The second
            // test turns down "{====}", which marks no words.
            if (close < 0 || close == start + wordsOpen.size() || overlapsAny(avoiding, marked)
                || delimiters.crossesBlankLine(marked)) {
                // Only the opener is skipped, not what follows it, so in "{=={>>a<<}" the comment
                // at 3 is still found as a bare thread.
                position = start + wordsOpen.size();
                continue;
            }
            // For "{==word==}{>>a<<}" close is 7, so the words are {3, 4}, the entries start at 10
            // and the thread is {0, 17}.
            thread.words = TextRange{start + wordsOpen.size(), close - start - wordsOpen.size()};
            entriesStart = marked.max();
        }
        thread.entries = entriesFrom(text, entriesStart, end, delimiters, avoiding);
        // Marked words make a thread even without a comment, but a bare opener needs at least one
        // complete entry.
        if (!hasWords && thread.entries.empty()) {
            position = start + entryOpen.size();
            continue;
        }
        const qsizetype threadEnd = thread.entries.empty() ? entriesStart : thread.entries.back().full.max();
        thread.full = {start, threadEnd - start};
        found.push_back(std::move(thread));
        position = threadEnd;
    }
    return found;
}

Thread withEntriesRead(const QString& text, Thread thread)
{
    for (Entry& entry : thread.entries)
        entry = parsedEntry(text, entry.full);
    return thread;
}

// Whether the thread's markup still stands where it was found.
bool standsIn(const Thread& thread, const QString& text)
{
    // The length is tested first, as the text may have shrunk since the thread was found. Only
    // delimiters are compared after that, not the words or comments between them.
    if (thread.full.max() > text.size())
        return false;
    for (const Entry& entry : thread.entries) {
        if (!thread.full.contains(entry.full) || !holdsAt(text, entry.full.location, entryOpen)
            || !holdsAt(text, entry.full.max() - entryClose.size(), entryClose))
            return false;
    }
    if (thread.words) {
        const TextRange words = *thread.words;
        return words.location - wordsOpen.size() == thread.full.location
            && holdsAt(text, thread.full.location, wordsOpen) && holdsAt(text, words.max(), wordsClose)
            && thread.full.contains(TextRange{words.max(), wordsClose.size()});
    }
    // Without marked words the thread has to begin exactly at its first entry.
    return !thread.entries.empty() && thread.entries.front().full.location == thread.full.location;
}

QString signedStamp(int offsetSeconds)
{
    // The sign is taken from the seconds and the digits from the absolute value, so the remainder
    // cannot turn negative: -12600 gives 210 minutes and "-0330".
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2%3")
        .arg(QChar(offsetSeconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Signature> signature(const QString& text, TextRange content)
{
    // The author cannot hold "(", so the first "(" after the leading white space is the one that
    // must open the stamp; the author then starts as late as the white space allows.
    const TextRange scan = content.clampedTo(text.size());
    qsizetype spaceEnd = scan.location;
    while (spaceEnd < scan.max() && RegexClasses::isSpace(text[spaceEnd].unicode()))
        ++spaceEnd;
    const qsizetype open = text.indexOf(u'(', spaceEnd);
    // The search runs on past the content, so a "(" beyond it is rejected here. Before the "("
    // there must be one space and at least one more unit for the name.
    if (open < 0 || open >= scan.max() || open - 2 < scan.location || text[open - 1] != u' ')
        return std::nullopt;
    const qsizetype nameEnd = open - 1;
    // When only white space precedes the stamp, the name takes one unit of it: with two spaces and
    // the "(" at 2, nameEnd is 1 and nameStart 0.
    const qsizetype nameStart = std::min(spaceEnd, nameEnd - 1);
    const QStringView name = QStringView(text).mid(nameStart, nameEnd - nameStart);
    if (name.contains(u')') || name.contains(u'\n'))
        return std::nullopt;
    static const Regex stamp(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}(?: [+-]\d{4})?)\):\s?)"));
    // The range starts just after the "(", where the pattern is anchored. In "{>>Ann (2024-05-01
    // 10:30): Hi<<}" the "(" is at 7, so the author is {3, 3}, the stamp {8, 16} and the text
    // starts at 27.
    const auto match = stamp.firstMatch(text, {open + 1, scan.max() - open - 1});
    if (!match)
        return std::nullopt;
    return Signature{{nameStart, nameEnd - nameStart}, match->range(1), match->range().max()};
}

std::vector<Thread> threads(const QString& text, TextRange range, const std::vector<TextRange>& avoiding)
{
    std::vector<Thread> found = unparsedThreads(text, range, avoiding, std::numeric_limits<qsizetype>::max());
    for (Thread& thread : found)
        thread = withEntriesRead(text, std::move(thread));
    return found;
}

namespace {

// The last "\n\n" that starts at or before `from`, or -1. The search backward is not vectorised,
// the search forward is: each stretch before `from` is searched forward.
qsizetype lastBlankLine(QStringView text, qsizetype from)
{
    constexpr qsizetype stretch = 4096;
    // Stretches are taken from the end backwards, and the first with a hit holds the nearest blank
    // line. From 5000 they start at 905 and then at 0.
    for (qsizetype end = from + 1; end > 0; end -= stretch) {
        const qsizetype start = std::max<qsizetype>(end - stretch, 0);
        // One unit more, for a blank line that starts at the stretch's last unit.
        const QStringView part = text.sliced(start, std::min(end + 1, text.size()) - start);
        qsizetype last = -1;
        // Stepping by one unit lets hits overlap: in "\n\n\n" the last blank line starts at 1, not
        // 0.
        for (qsizetype at = ForwardSearch::indexIn(part, u"\n\n"); at >= 0 && at < end - start;
             at = ForwardSearch::indexIn(part, u"\n\n", at + 1))
            last = at;
        if (last >= 0)
            return start + last;
    }
    return -1;
}

// From after the blank line starting at `before` to the first line feed of the one at `after`.
TextRange betweenBlankLines(const QString& text, qsizetype before, qsizetype after)
{
    // In "ab\n\ncd\n\nef" with blank lines at 2 and 6, the range is {4, 3}: "cd" and its line
    // feed. A -1 on either side means the text's own start or end.
    const qsizetype start = before < 0 ? 0 : before + 2;
    const qsizetype end = after < 0 ? text.size() : after + 1;
    return {start, std::max<qsizetype>(end - start, 0)};
}

} // namespace

// Blank lines are found by their line feeds, one character the vectorised search steps over fast:
// in a long paragraph of short lines every key reads from the caret to both of its ends.
TextRange paragraphAround(const QString& text, qsizetype location)
{
    // The backward search begins one unit before the location, so a blank line starting right at
    // it ends the paragraph instead of opening it.
    return betweenBlankLines(
        text, location > 0 ? lastBlankLine(text, location - 1) : -1, ForwardSearch::indexIn(text, u"\n\n", location));
}

TextRange paragraphAround(const QString& text, qsizetype location, TextRange withoutBlankLine)
{
    const TextRange clear = withoutBlankLine;
    // A stretch that is empty, does not reach the location or runs past the text is ignored, and
    // the full search is made.
    if (clear.isEmpty() || location < clear.location || location > clear.max() || clear.max() > text.size())
        return paragraphAround(text, location);
    const qsizetype lastUnit = clear.max() - 1;
    qsizetype before = -1;
    // Only a location at the very end of the stretch lies behind its last unit; a blank line
    // starting there is then the nearest one before it.
    if (location > lastUnit && holdsAt(text, lastUnit, u"\n\n"))
        before = lastUnit;
    else if (clear.location > 0)
        before = lastBlankLine(text, clear.location - 1);
    // No blank line starts earlier in the stretch, so the forward search may begin at its last
    // unit.
    return betweenBlankLines(text, before, ForwardSearch::indexIn(text, u"\n\n", std::max(location, lastUnit)));
}

std::optional<Thread> thread(qsizetype location, const QString& text, const std::vector<TextRange>& avoiding)
{
    return thread(location, text, avoiding, paragraphAround(text, std::clamp<qsizetype>(location, 0, text.size())));
}

std::optional<Thread> thread(
    qsizetype location, const QString& text, const std::vector<TextRange>& avoiding, TextRange paragraph)
{
    const qsizetype clamped = std::clamp<qsizetype>(location, 0, text.size());
    // Threads from the location on cannot hold it, and only the one that does is read.
    for (Thread& candidate : unparsedThreads(text, paragraph, avoiding, clamped)) {
        // For a thread at {0, 17} the locations 1 to 17 are inside and 0 is not.
        if (candidate.full.location < clamped && clamped <= candidate.full.max())
            return withEntriesRead(text, std::move(candidate));
    }
    return std::nullopt;
}

namespace {

// The lines of a text without their terminators, split by the line rule so that no carriage
// return or separator is left inside a piece.
QStringList linesOf(const QString& text)
{
    QStringList lines;
    for (const LineRule::Bounds& line : LineRule::lines(text))
        lines.append(text.mid(line.start, line.contentsEnd - line.start));
    return lines;
}

} // namespace

QString written(const QString& text, const QString& author, const QDateTime& date, const std::optional<QTimeZone>& zone)
{
    QStringList pieces;
    for (const QString& piece : linesOf(text)) {
        const QString trimmed = CharacterSets::trimmedWhitespace(piece);
        // Empty lines are dropped and the rest joined with spaces, so the body holds no blank
        // line, which would keep entriesFrom() from accepting the entry.
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    // A "<<}" typed by the user would end the entry early, so a space splits it.
    const QString body = pieces.join(u' ').replace(entryClose.toString(), QStringLiteral("<< }"));

    QString name = linesOf(author).join(u' ');
    // signature() takes the first "(" as the stamp's and refuses a ")" in the name, and braces
    // could form delimiters. "Ann (QA)" is written as "Ann QA". Trimming follows, since a removed
    // character may leave a space at an end.
    name.remove(u'(').remove(u')').remove(u'{').remove(u'}');
    name = CharacterSets::trimmedWhitespace(name);

    // Without a name there is no signature at all, so the date is left out too.
    if (name.isEmpty())
        return entryOpen.toString() + body + entryClose.toString();
    return entryOpen.toString() + name + QStringLiteral(" (") + stamp(date, zone) + QStringLiteral("): ") + body
        + entryClose.toString();
}

std::optional<TextRange> addRange(const QString& text, TextRange selection, const std::vector<TextRange>& avoiding)
{
    if (selection.isEmpty() || selection.max() > text.size())
        return std::nullopt;
    qsizetype start = selection.location;
    qsizetype end = selection.max();
    while (start < end && CharacterSets::isWhitespaceOrNewline(text[start].unicode()))
        ++start;
    while (end > start && CharacterSets::isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    const TextRange trimmed{start, end - start};
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringView part = QStringView(text).mid(trimmed.location, trimmed.length);
    // A blank line would keep the scan from accepting the new thread, and a delimiter inside the
    // words could end it early or start another one.
    for (const QStringView forbidden :
        {QStringView(u"\n\n"), QStringView(u"\n\r\n"), wordsOpen, wordsClose, entryOpen, entryClose}) {
        if (part.contains(forbidden))
            return std::nullopt;
    }
    if (overlapsAny(avoiding, trimmed))
        return std::nullopt;
    // One paragraph is enough to search, because the trimmed range has just been shown to hold no
    // blank line.
    for (const Thread& existing : threads(text, paragraphAround(text, trimmed.location), avoiding)) {
        if (existing.full.intersects(trimmed))
            return std::nullopt;
    }
    return trimmed;
}

std::optional<TextRange> wholeLine(TextRange range, const QString& text)
{
    const LineRule::Bounds line = LineRule::lineBounds(text, range);
    const QString before = text.mid(line.start, range.location - line.start);
    // line.end lies after the terminator, so this side is trimmed of newlines too, the other only
    // of spaces and tabs.
    const QString after = text.mid(range.max(), line.end - range.max());
    if (CharacterSets::trimmedWhitespace(before).isEmpty()
        && CharacterSets::trimmedWhitespaceAndNewlines(after).isEmpty())
        return line.range();
    return std::nullopt;
}

std::optional<ProposedChange> resolve(const Thread& thread, const QString& text)
{
    if (!standsIn(thread, text))
        return std::nullopt;
    // Marked words stay in their line, so only the markup around them goes. A bare comment alone
    // on its line takes the terminator along and leaves no empty line.
    const TextRange range = thread.words ? thread.full : wholeLine(thread.full, text).value_or(thread.full);
    const QString words = thread.words ? text.mid(thread.words->location, thread.words->length) : QString();
    return ProposedChange::replacing(range, words, range.location + words.size());
}

ProposedChange replacingThreadsChange(
    const QString& text, const std::vector<TextRange>& avoiding, const Transform& transform)
{
    // Without an opener there can be no thread, so the scan is spared and the change stays empty.
    if (!text.contains(wordsOpen) && !text.contains(entryOpen))
        return {};
    // The transform sees the threads in text order (Word numbers their entries as it goes); the
    // replacements are made in one pass.
    ProposedChange change;
    for (const Thread& thread : threads(text, {0, text.size()}, avoiding)) {
        TextRange range = thread.full;
        QString words;
        if (thread.words) {
            words = text.mid(thread.words->location, thread.words->length);
        } else if (const auto line = wholeLine(thread.full, text)) {
            range = *line;
        } else if (range.location > 0 && range.max() < text.size() && text[range.location - 1] == u' '
            && text[range.max()] == u' ') {
            // One of the two spaces around the comment goes with it: in "one {>>a<<} two" the
            // range grows from {4, 7} to {4, 8}, and removal leaves "one two".
            ++range.length;
        }
        // The ranges all refer to the text as it was scanned, so they have to be applied together
        // and not one after another.
        change.replacements.push_back({range, transform(thread, words)});
    }
    return change;
}

QString replacingThreads(const QString& text, const std::vector<TextRange>& avoiding, const Transform& transform)
{
    return replacingThreadsChange(text, avoiding, transform).applied(text);
}

QString removingThreads(const QString& text, const std::vector<TextRange>& avoiding)
{
    return replacingThreads(text, avoiding, [](const Thread&, const QString& words) { return words; });
}

QString stamp(const QDateTime& date, const std::optional<QTimeZone>& zone)
{
    const QDateTime local = zone ? date.toTimeZone(*zone) : date.toLocalTime();
    // The offset is the one in force at that date, not today's, so daylight saving is kept.
    // Seconds are not written.
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + signedStamp(local.offsetFromUtc());
}

std::optional<QDateTime> stampDate(QStringView text)
{
    static const Regex shape(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?: ([+-])(\d{2})(\d{2}))?$)"));
    const QString string = text.toString();
    const auto match = shape.firstMatch(string);
    if (!match)
        return std::nullopt;
    const auto number = [&](int group) { return match->captured(string, group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5));
    // The pattern checks digits only, so "2024-13-45 10:30" gets this far and is turned down here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    if (!match->range(6).isFound()) {
        const QDateTime local(day, time, Qt::LocalTime);
        // A wall-clock time skipped by a daylight-saving change is no date.
        if (!local.isValid() || local.time() != time)
            return std::nullopt;
        return local;
    }
    // Minutes above 59 would otherwise carry over into the hours, with "+0190" read as two and a
    // half hours.
    if (number(8) > 59)
        return std::nullopt;
    // Undoes signedStamp(): "-0330" gives 210 minutes and so -12600 seconds.
    const int offset = (number(7) * 60 + number(8)) * 60 * (match->captured(string, 6) == u"-" ? -1 : 1);
    const QTimeZone zone(offset);
    // Hours are not checked before this; an offset beyond what QTimeZone accepts yields an invalid
    // zone.
    if (!zone.isValid())
        return std::nullopt;
    return QDateTime(day, time, zone);
}

} // namespace bw::CommentThreads
