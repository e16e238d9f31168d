#pragma once

#include "text/RegexMatch.h"
#include "text/TextRange.h"

#include <QFlags>
#include <QString>

#include <unicode/uversion.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace bw {

// A compiled ICU regular expression, searched directly in a QString's UTF-16 buffer.
//
// A search inside a region sees only the region: ^ and $ match at its edges, and lookaround and
// \b do not look past them. $ without AnchorsMatchLines matches at the end and before a final line
// terminator. After an empty match the search moves on by one code point; an empty match right
// after a longer one still counts.
//
// One const Regex may be searched from several threads at once.
class Regex {
public:
    enum Option : unsigned {
        CaseInsensitive = 1,
        AnchorsMatchLines = 2,
        DotMatchesLineSeparators = 4,
        AllowCommentsAndWhitespace = 8,
        IgnoreMetacharacters = 16,
        UseUnicodeWordBoundaries = 32,
    };
    Q_DECLARE_FLAGS(Options, Option)

    using MatchHandler = std::function<void(const RegexMatch& match, bool& stop)>;

    // For the application's own patterns: one that does not compile is a programming error and
    // aborts with the pattern and the reason.
    explicit Regex(const QString& pattern, Options options = {});

    // For patterns typed by the user: nothing, with the reason in error, when it does not compile.
    static std::optional<Regex> tryCompile(const QString& pattern, Options options = {}, QString* error = nullptr);

    std::optional<RegexMatch> firstMatch(const QString& text) const;
    std::optional<RegexMatch> firstMatch(const QString& text, TextRange region) const;

    std::vector<RegexMatch> matches(const QString& text) const;
    std::vector<RegexMatch> matches(const QString& text, TextRange region) const;

    void enumerateMatches(const QString& text, const MatchHandler& handler) const;
    void enumerateMatches(const QString& text, TextRange region, const MatchHandler& handler) const;

    qsizetype numberOfMatches(const QString& text) const;
    qsizetype numberOfMatches(const QString& text, TextRange region) const;

    bool hasMatch(const QString& text) const;
    bool hasMatch(const QString& text, TextRange region) const;

    // Every match in the region replaced by the template, where $n stands for group n (as many
    // digits as name an existing group; a group that took no part gives nothing) and a backslash
    // takes the next character literally. Text outside the region is kept.
    QString replacingMatches(const QString& text, const QString& templ) const;
    QString replacingMatches(const QString& text, TextRange region, const QString& templ) const;

private:
    Regex(std::shared_ptr<const icu::RegexPattern> compiled, const QString& pattern);

    // Calls onMatch with each match and the region's location until it answers false.
    template <typename OnMatch> void search(const QString& text, TextRange region, OnMatch onMatch) const;

    std::shared_ptr<const icu::RegexPattern> m_compiled;
    QString m_pattern;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Regex::Options)

} // namespace bw
