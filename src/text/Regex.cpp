/*
 * Compiles patterns through ICU and runs searches over a QString's own UTF-16 units. Both ways of
 * building a Regex go through compile(), which reports failure as a null pointer and a text. The
 * public queries all end in search(), which owns the matcher loop and hands each match to a
 * callback; the callback's answer decides whether the loop goes on. Overloads without a region
 * pass the whole text. The compiled pattern is shared and read-only, while each search makes its
 * own matcher, so no search state is left between calls.
 */
#include "text/Regex.h"

#include <QtGlobal>

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace bw {

namespace {

uint32_t icuFlags(Regex::Options options)
{
    // An option added to the header has no effect on matching until it is translated here.
    uint32_t flags = 0;
    if (options & Regex::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Regex::AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & Regex::DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & Regex::AllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & Regex::IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & Regex::UseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

const UChar* unitsOf(const QString& text)
{
    // The pointer belongs to the QString and holds only while that string is alive and unchanged.
    return reinterpret_cast<const UChar*>(text.utf16());
}

std::shared_ptr<const icu::RegexPattern> compile(const QString& pattern, Regex::Options options, QString* error)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString source(unitsOf(pattern), int32_t(pattern.size()));
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, icuFlags(options), where, status));
    // ICU warnings are not failures: U_SUCCESS accepts them, and error is written only when
    // nothing was compiled.
    if (U_SUCCESS(status))
        return compiled;
    if (error)
        *error = QStringLiteral("%1 at offset %2").arg(QLatin1String(u_errorName(status))).arg(where.offset);
    return nullptr;
}

// Positions in the text whose units from offset on were searched.
RegexMatch matchOf(const icu::RegexMatcher& matcher, qsizetype offset)
{
    RegexMatch match;
    const int32_t groupCount = matcher.groupCount();
    match.groups.reserve(groupCount + 1);
    for (int32_t group = 0; group <= groupCount; ++group) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher.start64(group, status);
        const int64_t end = matcher.end64(group, status);
        // ICU gives -1 for a group that took no part. It still gets an element, so that group
        // numbers stay indexes: (a)|(b) on "b" leaves group 1 invalid and group 2 in its place.
        // Other starts are moved into the full text: offset 10 with start 2 and end 5 gives {12,
        // 3}.
        match.groups.push_back(start < 0 ? TextRange::invalid() : TextRange{offset + start, end - start});
    }
    return match;
}

// The unit after a backslash taken literally; $ and digits a group reference.
void appendExpansion(QString& out, const QString& text, const RegexMatch& match, QStringView templ)
{
    const auto digitAt = [&](qsizetype i) { return i < templ.size() && templ[i] >= u'0' && templ[i] <= u'9'; };
    for (qsizetype i = 0; i < templ.size(); ++i) {
        if (templ[i] == u'\\' && i + 1 < templ.size()) {
            out += templ[++i];
        } else if (templ[i] == u'$' && digitAt(i + 1)) {
            int group = templ[++i].digitValue();
            // A further digit is taken only while the number still names a group. With one group,
            // $12 is group 1 followed by a plain 2; with twelve it is group 12. The first digit is
            // taken unchecked, so $5 with one group adds nothing.
            while (digitAt(i + 1) && group * 10 + templ[i + 1].digitValue() <= match.groupCount())
                group = group * 10 + templ[++i].digitValue();
            out += match.captured(text, group);
        } else {
            // Also reached by a backslash that ends the template and by a $ with no digit after
            // it: both are copied as they stand.
            out += templ[i];
        }
    }
}

} // namespace

Regex::Regex(const QString& pattern, Options options)
    : m_pattern(pattern)
{
    QString error;
    m_compiled = compile(pattern, options, &error);
    if (!m_compiled)
        qFatal("Regex: cannot compile \"%s\": %s", qUtf8Printable(pattern), qUtf8Printable(error));
}

Regex::Regex(std::shared_ptr<const icu::RegexPattern> compiled, const QString& pattern)
    : m_compiled(std::move(compiled))
    , m_pattern(pattern)
{
}

std::optional<Regex> Regex::tryCompile(const QString& pattern, Options options, QString* error)
{
    auto compiled = compile(pattern, options, error);
    if (!compiled)
        return std::nullopt;
    return Regex(std::move(compiled), pattern);
}

template <typename OnMatch> void Regex::search(const QString& text, TextRange region, OnMatch onMatch) const
{
    Q_ASSERT_X(region.clampedTo(text.size()) == region, "Regex", "region outside the text");
    region = region.clampedTo(text.size());

    // The matcher reads only the region's units, which makes its edges the input's edges for ^, $, \b
    // and lookaround alike: ICU's own regions let lookbehind see before the region.
    UErrorCode status = U_ZERO_ERROR;
    UText input = UTEXT_INITIALIZER;
    utext_openUChars(&input, unitsOf(text) + region.location, region.length, &status);
    const std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(status));
    // ICU calls return at once when status already holds a failure, so this one check covers both
    // opening the text and making the matcher, which may be null after a failure.
    if (U_SUCCESS(status))
        matcher->reset(&input);
    while (U_SUCCESS(status) && matcher->find(status)) {
        if (!onMatch(*matcher, region.location))
            break;
    }
    // A runaway pattern (backtracking stack exhausted) ends the search with the matches so far.
    if (U_FAILURE(status))
        qWarning("Regex: search for \"%s\" failed: %s", qUtf8Printable(m_pattern), u_errorName(status));
    utext_close(&input);
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text) const
{
    return firstMatch(text, {0, text.size()});
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text, TextRange region) const
{
    std::optional<RegexMatch> first;
    search(text, region, [&](const icu::RegexMatcher& matcher, qsizetype offset) {
        first = matchOf(matcher, offset);
        return false;
    });
    return first;
}

std::vector<RegexMatch> Regex::matches(const QString& text) const
{
    return matches(text, {0, text.size()});
}

std::vector<RegexMatch> Regex::matches(const QString& text, TextRange region) const
{
    std::vector<RegexMatch> all;
    search(text, region, [&](const icu::RegexMatcher& matcher, qsizetype offset) {
        all.push_back(matchOf(matcher, offset));
        return true;
    });
    return all;
}

void Regex::enumerateMatches(const QString& text, const MatchHandler& handler) const
{
    enumerateMatches(text, {0, text.size()}, handler);
}

void Regex::enumerateMatches(const QString& text, TextRange region, const MatchHandler& handler) const
{
    search(text, region, [&](const icu::RegexMatcher& matcher, qsizetype offset) {
        bool stop = false;
        handler(matchOf(matcher, offset), stop);
        return !stop;
    });
}

qsizetype Regex::numberOfMatches(const QString& text) const
{
    return numberOfMatches(text, {0, text.size()});
}

qsizetype Regex::numberOfMatches(const QString& text, TextRange region) const
{
    qsizetype count = 0;
    // Counts in the callback without building a RegexMatch for each hit.
    search(text, region, [&](const icu::RegexMatcher&, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

bool Regex::hasMatch(const QString& text) const
{
    return hasMatch(text, {0, text.size()});
}

bool Regex::hasMatch(const QString& text, TextRange region) const
{
    bool found = false;
    search(text, region, [&](const icu::RegexMatcher&, qsizetype) {
        found = true;
        return false;
    });
    return found;
}

QString Regex::replacingMatches(const QString& text, const QString& templ) const
{
    return replacingMatches(text, {0, text.size()}, templ);
}

QString Regex::replacingMatches(const QString& text, TextRange region, const QString& templ) const
{
    QString result;
    // Starts at 0, not at the region, so text before the region comes along with the first gap.
    // Matches arrive in order without overlap, which keeps the gap's length from going negative.
    // For "a1b2", \d and the template [$0] this builds "a[1]", then "b[2]".
    qsizetype copied = 0;
    enumerateMatches(text, region, [&](const RegexMatch& match, bool&) {
        result += QStringView(text).sliced(copied, match.range().location - copied);
        appendExpansion(result, text, match, templ);
        copied = match.range().max();
    });
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace bw
