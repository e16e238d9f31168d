#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <vector>

namespace bw {

class Regex;

// Review threads kept in the text as CriticMarkup: "{==words==}" followed directly by comments
// "{>>Name (date): text<<}", or comments on their own. Code ranges to avoid hold no threads.
namespace CommentThreads {

struct Entry {
    // "{>>" through "<<}".
    TextRange full;
    std::optional<QString> author;
    // None without a signature or when its stamp is no date.
    std::optional<QDateTime> date;
    // Trimmed of spaces and tabs.
    QString text;
    // Where the text part starts: after the signature, else after "{>>".
    qsizetype textLocation = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Thread {
    // From "{==" (or the first "{>>") through the last entry's "<<}", or through "==}" without
    // entries.
    TextRange full;
    // Between "{==" and "==}"; none for a bare comment.
    std::optional<TextRange> words;
    std::vector<Entry> entries;

    friend bool operator==(const Thread&, const Thread&) = default;
};

using Transform = std::function<QString(const Thread& thread, const QString& words)>;

// An entry's signature: "author (YYYY-MM-DD HH:MM[ ±HHMM]):" at the start of its content, after
// any white space, with at most one white space character after it.
struct Signature {
    TextRange author;
    TextRange stamp;
    // Where the entry's text starts.
    qsizetype end = 0;

    friend bool operator==(const Signature&, const Signature&) = default;
};

// The signature opening the content; found in one pass (the pattern it stands for,
// "^\s*([^()\n]+?) \((\d{4}-\d{2}-\d{2} \d{2}:\d{2}(?: [+-]\d{4})?)\):\s?", backtracks
// over every split of a long run of white space).
std::optional<Signature> signature(const QString& text, TextRange content);

// The paragraph threads are looked for in: from just after the last blank line before the
// location to the first newline of the next blank line at or after it.
TextRange paragraphAround(const QString& text, qsizetype location);
// The same, given a stretch around the location in which no blank line starts but perhaps at its
// last unit (a Markdown paragraph's): the search passes over it.
TextRange paragraphAround(const QString& text, qsizetype location, TextRange withoutBlankLine);

std::vector<Thread> threads(const QString& text, TextRange range, const std::vector<TextRange>& avoiding);
// The thread under a caret or click: just after its closing "}" is inside, just before its "{"
// is not.
std::optional<Thread> thread(qsizetype location, const QString& text, const std::vector<TextRange>& avoiding);
// The same, in the paragraph around the location when the caller has found it already.
std::optional<Thread> thread(
    qsizetype location, const QString& text, const std::vector<TextRange>& avoiding, TextRange paragraph);

// One entry ready to insert, signed with the author and the date when the author is not empty;
// stamped in the zone given, else the current one.
QString written(const QString& text, const QString& author, const QDateTime& date,
    const std::optional<QTimeZone>& zone = std::nullopt);

// The part of the selection a new thread may wrap: trimmed, in one paragraph, clear of code and
// of other threads.
std::optional<TextRange> addRange(const QString& text, TextRange selection, const std::vector<TextRange>& avoiding);

// The edit that removes the thread and keeps its words; none when the text no longer holds the
// thread where it was found.
std::optional<ProposedChange> resolve(const Thread& thread, const QString& text);

// Every thread replaced by what the transform makes of it and its words (empty for a bare
// comment, which takes its whole line when it stands alone on it).
QString replacingThreads(const QString& text, const std::vector<TextRange>& avoiding, const Transform& transform);
// The same as the edit that makes it.
ProposedChange replacingThreadsChange(
    const QString& text, const std::vector<TextRange>& avoiding, const Transform& transform);
// Threads reduced to their words; bare comments vanish.
QString removingThreads(const QString& text, const std::vector<TextRange>& avoiding);

// The line range (terminator included) holding the range when nothing else stands on it.
std::optional<TextRange> wholeLine(TextRange range, const QString& text);

// Stamps as "yyyy-MM-dd HH:mm +hhmm" in the zone given, else the current one.
QString stamp(const QDateTime& date, const std::optional<QTimeZone>& zone = std::nullopt);
// A stamp with or without its offset (without, read in the current time zone); none when it is
// no real date and time.
std::optional<QDateTime> stampDate(QStringView stamp);

} // namespace CommentThreads
} // namespace bw
