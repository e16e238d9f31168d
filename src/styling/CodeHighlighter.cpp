/*
 * Splits source code into coloured tokens and guesses the language of code that names none. A name
 * is looked up in a table of language descriptions, and tokens() scans the text once, guided by
 * the description it is given. Guessing is separate: it scores a bounded sample against weighted
 * patterns and returns a name that language() accepts. The language and pattern tables are built
 * on first use and then only read; the cache of guesses is the one shared state that changes, and
 * a mutex guards it.
 */
#include "styling/CodeHighlighter.h"

#include "text/Regex.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace bw::CodeHighlighter {

namespace {

// Bounds the sample twice: in grapheme clusters and in UTF-16 units.
constexpr qsizetype sampleLength = 4000;

QSet<QString> words(std::initializer_list<const char16_t*> list)
{
    QSet<QString> set;
    for (const char16_t* word : list)
        set.insert(QString::fromUtf16(word));
    return set;
}

// Walks a copy, because inserting into the set being walked could invalidate its iterators. Only
// all-lower and all-upper spellings result: "select" and "SELECT" match, "Select" doesn't.
QSet<QString> withUpperCase(QSet<QString> set)
{
    const QSet<QString> lower = set;
    for (const QString& word : lower)
        set.insert(word.toUpper());
    return set;
}

Language::Delimiters cComment()
{
    return {QStringLiteral("/*"), QStringLiteral("*/")};
}

// Each language once, with every name a fence may give it.
QHash<QString, Language> makeLanguages()
{
    const QSet<char16_t> bothQuotes{u'"', u'\''};
    const QSet<char16_t> doubleQuote{u'"'};
    const QSet<char16_t> backtick{u'`'};
    const QStringList slashes{QStringLiteral("//")};
    const QStringList hash{QStringLiteral("#")};

    // The fields are filled by position: line comment markers, block comment, quotes that end with
    // the line, quotes that may span lines, keywords, and whether tags are coloured. The two quote
    // sets have the same type, so swapping them would compile and change how strings end.
    const Language swift{slashes, cComment(), bothQuotes, {},
        words({u"actor", u"as", u"associatedtype", u"async", u"await", u"break", u"case", u"catch", u"class",
            u"continue", u"default", u"defer", u"deinit", u"do", u"else", u"enum", u"extension", u"false",
            u"fileprivate", u"final", u"for", u"func", u"guard", u"if", u"import", u"in", u"init", u"inout",
            u"internal", u"is", u"let", u"nil", u"open", u"operator", u"override", u"private", u"protocol", u"public",
            u"repeat", u"rethrows", u"return", u"self", u"Self", u"some", u"any", u"static", u"struct", u"subscript",
            u"super", u"switch", u"throw", u"throws", u"true", u"try", u"typealias", u"var", u"where", u"while",
            u"mutating", u"weak", u"lazy"}),
        false};
    // The backtick stands in the multi-line set, so a template string is coloured across line
    // feeds.
    const Language script{slashes, cComment(), bothQuotes, backtick,
        words({u"async", u"await", u"break", u"case", u"catch", u"class", u"const", u"continue", u"debugger",
            u"default", u"delete", u"do", u"else", u"export", u"extends", u"false", u"finally", u"for", u"from",
            u"function", u"if", u"import", u"in", u"instanceof", u"let", u"new", u"null", u"of", u"return", u"static",
            u"super", u"switch", u"this", u"throw", u"true", u"try", u"typeof", u"undefined", u"var", u"void", u"while",
            u"yield", u"interface", u"type", u"enum", u"implements", u"private", u"public", u"readonly", u"as"}),
        false};
    const Language python{hash, std::nullopt, bothQuotes, {},
        words({u"and", u"as", u"assert", u"async", u"await", u"break", u"class", u"continue", u"def", u"del", u"elif",
            u"else", u"except", u"False", u"finally", u"for", u"from", u"global", u"if", u"import", u"in", u"is",
            u"lambda", u"None", u"nonlocal", u"not", u"or", u"pass", u"raise", u"return", u"True", u"try", u"while",
            u"with", u"yield", u"self"}),
        false};
    const Language ruby{hash, std::nullopt, bothQuotes, {},
        words({u"alias", u"and", u"begin", u"break", u"case", u"class", u"def", u"defined?", u"do", u"else", u"elsif",
            u"end", u"ensure", u"false", u"for", u"if", u"in", u"module", u"next", u"nil", u"not", u"or", u"redo",
            u"rescue", u"retry", u"return", u"self", u"super", u"then", u"true", u"undef", u"unless", u"until", u"when",
            u"while", u"yield", u"require", u"attr_accessor"}),
        false};
    const Language go{slashes, cComment(), bothQuotes, backtick,
        words({u"break", u"case", u"chan", u"const", u"continue", u"default", u"defer", u"else", u"fallthrough",
            u"false", u"for", u"func", u"go", u"goto", u"if", u"import", u"interface", u"map", u"nil", u"package",
            u"range", u"return", u"select", u"struct", u"switch", u"true", u"type", u"var"}),
        false};
    // The single quote is left out: a lifetime such as 'a has no closing quote and would colour
    // the rest of its line as a string.
    const Language rust{slashes, cComment(), doubleQuote, {},
        words({u"as", u"async", u"await", u"break", u"const", u"continue", u"crate", u"else", u"enum", u"extern",
            u"false", u"fn", u"for", u"if", u"impl", u"in", u"let", u"loop", u"match", u"mod", u"move", u"mut", u"pub",
            u"ref", u"return", u"self", u"Self", u"static", u"struct", u"super", u"trait", u"true", u"type", u"unsafe",
            u"use", u"where", u"while", u"dyn"}),
        false};
    // One keyword set serves every name in this family, so a word added for one language is
    // coloured in the others too.
    const Language cFamily{slashes, cComment(), bothQuotes, {},
        words({u"abstract", u"auto", u"bool", u"break", u"case", u"catch", u"char", u"class", u"const", u"continue",
            u"default", u"delete", u"do", u"double", u"else", u"enum", u"extends", u"extern", u"false", u"final",
            u"float", u"for", u"fun", u"function", u"goto", u"if", u"implements", u"import", u"include", u"int",
            u"interface", u"long", u"namespace", u"new", u"null", u"nullptr", u"override", u"package", u"private",
            u"protected", u"public", u"return", u"short", u"signed", u"sizeof", u"static", u"struct", u"super",
            u"switch", u"template", u"this", u"throw", u"throws", u"true", u"try", u"typedef", u"union", u"unsigned",
            u"using", u"val", u"var", u"virtual", u"void", u"volatile", u"while", u"echo", u"string", u"boolean"}),
        false};
    // The line comment is there for jsonc, which shares this description with json.
    const Language json{slashes, std::nullopt, doubleQuote, {}, words({u"true", u"false", u"null"}), false};
    const Language shell{hash, std::nullopt, bothQuotes, {},
        words({u"if", u"then", u"else", u"elif", u"fi", u"for", u"while", u"until", u"do", u"done", u"case", u"esac",
            u"function", u"in", u"return", u"export", u"local", u"echo", u"cd", u"sudo", u"set", u"unset", u"source"}),
        false};
    // Has no keywords: with tags set, the scanner colours the name after "<" or "</" instead.
    const Language markup{
        {}, Language::Delimiters{QStringLiteral("<!--"), QStringLiteral("-->")}, bothQuotes, {}, {}, true};
    // The scanner takes "@" as the start of a word but stops at a hyphen, so "@font-face" is read
    // as "@font", the form listed here.
    const Language css{
        {}, cComment(), bothQuotes, {}, words({u"@media", u"@import", u"@keyframes", u"@supports", u"@font"}), false};
    const Language yaml{hash, std::nullopt, bothQuotes, {}, words({u"true", u"false", u"null", u"yes", u"no"}), false};
    const Language sql{{QStringLiteral("--")}, cComment(), bothQuotes, {},
        withUpperCase(words({u"select", u"from", u"where", u"and", u"or", u"not", u"insert", u"into", u"values",
            u"update", u"set", u"delete", u"create", u"table", u"drop", u"alter", u"join", u"left", u"right", u"inner",
            u"outer", u"on", u"group", u"by", u"order", u"having", u"limit", u"as", u"null", u"is", u"in", u"distinct",
            u"union"})),
        false};

    // Points at the locals above, which is enough because the loop below copies each description
    // into the hash. Names must be in lower case, since language() lowers what it looks up.
    const std::pair<std::vector<const char16_t*>, const Language*> table[] = {
        {{u"swift"}, &swift},
        {{u"js", u"javascript", u"jsx", u"ts", u"typescript", u"tsx", u"mjs", u"cjs"}, &script},
        {{u"py", u"python", u"python3"}, &python},
        {{u"rb", u"ruby"}, &ruby},
        {{u"go", u"golang"}, &go},
        {{u"rs", u"rust"}, &rust},
        {{u"c", u"h", u"cpp", u"c++", u"cc", u"hpp", u"objc", u"objective-c", u"java", u"kotlin", u"kt", u"cs",
             u"csharp", u"c#", u"php", u"scala", u"dart"},
            &cFamily},
        {{u"json", u"jsonc"}, &json},
        {{u"sh", u"bash", u"zsh", u"shell", u"console", u"fish"}, &shell},
        {{u"html", u"xml", u"svg", u"plist", u"xhtml"}, &markup},
        {{u"css", u"scss", u"less"}, &css},
        {{u"yaml", u"yml"}, &yaml},
        {{u"sql"}, &sql},
    };
    QHash<QString, Language> languages;
    for (const auto& [names, language] : table)
        for (const char16_t* name : names)
            languages.insert(QString::fromUtf16(name), *language);
    return languages;
}

const QHash<QString, Language>& languages()
{
    // A static local is initialised once even when several threads make the first call together.
    static const QHash<QString, Language> table = makeLanguages();
    return table;
}

// One clue to a language. The weight counts once if the pattern is found at all, however many
// times it occurs.
struct Sign {
    Regex pattern;
    int weight;
};

// The name is what a guess returns, so it must also be a key of languages(); otherwise a guessed
// language would have no description to colour with.
struct SignedLanguage {
    QString name;
    std::vector<Sign> signs;
};

// With AnchorsMatchLines, "^" and "$" match at every line, so a pattern meant for the very start
// of the sample has to use "\A".
Sign sign(const char16_t* pattern, int weight, bool anyCase = false)
{
    Regex::Options options = Regex::AnchorsMatchLines;
    if (anyCase)
        options |= Regex::CaseInsensitive;
    return {Regex(QString::fromUtf16(pattern), options), weight};
}

// A guess needs a score of 2, so a sign of weight 2 or 3 can decide alone, while one of weight 1
// needs support from another. Constructs that several languages share should therefore stay at 1.
std::vector<SignedLanguage> makeSigns()
{
    std::vector<SignedLanguage> signs;
    signs.push_back({QStringLiteral("swift"),
        {sign(uR"(\bfunc \w+\s*(<[^>]*>)?\()", 1), sign(uR"(\bguard\b.*\belse\b)", 2),
            sign(uR"(^\s*import (SwiftUI|Foundation|UIKit|AppKit)\b)", 3),
            sign(uR"(\b(let|var) \w+\s*:\s*[A-Z]\w*)", 1), sign(uR"(@(State|MainActor|Published|Binding|objc)\b)", 2),
            sign(uR"(\bif let \w+)", 2), sign(uR"(\?\?)", 1)}});
    signs.push_back({QStringLiteral("javascript"),
        {sign(uR"(\bconst \w+\s*=)", 1), sign(uR"(\bfunction\b\s*\w*\s*\()", 1), sign(uR"(=>)", 1),
            sign(uR"(\bconsole\.\w+\()", 2), sign(uR"(\brequire\(['"])", 2),
            sign(uR"(^\s*export (default|const|function)\b)", 2), sign(uR"(===)", 1),
            sign(uR"(^\s*import .* from ['"])", 2), sign(uR"(\bdocument\.\w+)", 2)}});
    signs.push_back({QStringLiteral("python"),
        {sign(uR"(^\s*def \w+\(.*\)\s*(->.*)?:\s*$)", 3), sign(uR"(^\s*(from \w[\w.]* )?import \w+\s*$)", 1),
            sign(uR"(\bself\.\w+)", 1), sign(uR"(^\s*(if|elif|for|while|with|try|else)\b.*:\s*$)", 2),
            sign(uR"(\belif\b)", 2), sign(uR"(\bprint\()", 1), sign(uR"(\b(None|True|False)\b)", 1),
            sign(uR"(^\s*class \w+(\(.*\))?:\s*$)", 2)}});
    signs.push_back({QStringLiteral("ruby"),
        {sign(uR"(^\s*def \w+[?!]?(\(.*\))?\s*$)", 2), sign(uR"(^\s*end\s*$)", 2), sign(uR"(\bputs\b)", 2),
            sign(uR"(\.each do\b|\bdo \|\w+\|)", 2), sign(uR"(^\s*require ['"])", 1),
            sign(uR"(\battr_accessor\b)", 2)}});
    signs.push_back({QStringLiteral("go"),
        {sign(uR"(^package \w+)", 3), sign(uR"(\bfunc (\(\w+ \*?\w+\) )?\w+\()", 1), sign(uR"(:=)", 1),
            sign(uR"(\bfmt\.\w+)", 2), sign(uR"(\b(chan|go func|defer)\b)", 1)}});
    signs.push_back({QStringLiteral("rust"),
        {sign(uR"(\bfn \w+)", 2), sign(uR"(\blet mut\b)", 2), sign(uR"(\w+!\()", 1),
            sign(uR"(^\s*(pub )?(impl|struct|enum|use) )", 1), sign(uR"(&(mut |self))", 1), sign(uR"(::)", 1)}});
    // Signs of Java stand here as well, since "c" leads to the description that Java shares.
    signs.push_back({QStringLiteral("c"),
        {sign(uR"(^\s*#include\b)", 3), sign(uR"(\bint main\()", 2),
            sign(uR"(\bpublic (static )?(void|class|int)\b)", 2), sign(uR"(\bSystem\.out\.)", 2),
            sign(uR"(\bprintf\()", 1), sign(uR"(\bstd::)", 2), sign(uR"(;\s*$)", 1)}});
    // An opening bracket alone scores 1 and is no guess; a quoted key at the start of a line adds
    // 2.
    signs.push_back({QStringLiteral("json"), {sign(uR"(\A\s*[\{\[])", 1), sign(uR"(^\s*"[^"]+"\s*:)", 2)}});
    signs.push_back({QStringLiteral("sh"),
        {sign(uR"(\A#!.*\b(ba|z)?sh\b)", 3), sign(uR"(^\s*\$ \w)", 2),
            sign(
                uR"(^\s*(sudo|cd|ls|brew|npm|npx|yarn|git|mkdir|rm|cp|mv|curl|export|echo|pip|xcodebuild|swift|open|cat|chmod|defaults)\s)",
                2),
            sign(uR"(^\s*(fi|done|esac)\s*$)", 2), sign(uR"(\$\{?\w+\}?)", 1)}});
    signs.push_back({QStringLiteral("html"),
        {sign(uR"(<!DOCTYPE)", 3, true), sign(uR"(<(div|span|p|a|html|body|head|ul|li|section|img|script)\b)", 2),
            sign(uR"(</\w+>)", 2)}});
    signs.push_back({QStringLiteral("css"),
        {sign(uR"(^\s*[.#@:]?[\w-]+[\w\s.#:>,-]*\{\s*$)", 1), sign(uR"(^\s*[\w-]+\s*:\s*[^;{]+;\s*$)", 2),
            sign(uR"(\b\d+(px|em|rem|%)\b)", 1)}});
    signs.push_back({QStringLiteral("yaml"),
        {sign(uR"(^[\w-]+:\s*$)", 1), sign(uR"(^\s+[\w-]+: \S)", 1), sign(uR"(^\s*- \w+)", 1),
            sign(uR"(\A---\s*$)", 1)}});
    // The gap between SELECT and FROM is limited to 400 characters, which bounds the search after
    // each SELECT that has no FROM.
    signs.push_back({QStringLiteral("sql"),
        {sign(uR"(\bSELECT\b[\s\S]{0,400}?\bFROM\b)", 3, true),
            sign(uR"(\b(INSERT INTO|CREATE TABLE|UPDATE \w+ SET|DELETE FROM)\b)", 3, true), sign(uR"(\bWHERE\b)", 1)}});
    return signs;
}

const std::vector<SignedLanguage>& signs()
{
    static const std::vector<SignedLanguage> table = makeSigns();
    return table;
}

// Sample → guessed name, the empty string for no guess. Bounded; a forgotten guess is recomputed.
class GuessCache {
public:
    // No value means the sample isn't cached, while an empty string means it was scored without a
    // guess. The name is copied under the lock, because the cache owns the stored string and a
    // later insertion may delete it.
    std::optional<QString> find(const QString& sample)
    {
        const QMutexLocker lock(&m_mutex);
        if (const QString* name = m_cache.object(sample))
            return *name;
        return std::nullopt;
    }

    void insert(const QString& sample, const QString& name)
    {
        const QMutexLocker lock(&m_mutex);
        // QCache takes ownership of the new string. Each entry has the default cost of 1, so the
        // limit of 512 is a number of samples, and the least recently used go first.
        m_cache.insert(sample, new QString(name));
    }

private:
    // Lookups need it as well as insertions, because QCache::object() updates the order of use.
    QMutex m_mutex;
    QCache<QString, QString> m_cache{512};
};

GuessCache& guesses()
{
    static GuessCache cache;
    return cache;
}

// The first characters of the code as the user sees them (grapheme clusters).
QString sampleOf(const QString& code)
{
    // A cluster takes at least one UTF-16 unit, so a text this short can't exceed either bound.
    if (code.size() <= sampleLength)
        return code;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, code);
    qsizetype end = 0;
    // The finder returns -1 when no boundary is left, which ends the loop early.
    for (qsizetype count = 0; count < sampleLength && end >= 0; ++count)
        end = finder.toNextBoundary();
    // Some signs take time that grows with the square of a line, so the sample is bounded in
    // UTF-16 units too: one character can be any number of combining marks long.
    const qsizetype units = code[sampleLength].isLowSurrogate() ? sampleLength - 1 : sampleLength;
    // A negative end means that the text ran out of clusters first, so the unit bound decides. It
    // also decides for 4000 emoji of two units each: they end at 8000, and the cut falls at 4000.
    // When unit 4000 is the second half of a surrogate pair, the cut moves to 3999 to keep the
    // pair whole.
    return code.left(std::min(end < 0 ? code.size() : end, units));
}

// Adds up the weights for each language and returns the clear winner, or an empty string. For "fn
// main() {", "let mut n = 1;" and "}" on three lines, rust gets 2 + 2 = 4 and c gets 1 for the
// semicolon at a line end, so the answer is "rust".
QString scoreSample(const QString& sample)
{
    // Holds pointers into the table of signs(), which stays in place until the program ends.
    std::vector<std::pair<int, const QString*>> scored;
    for (const SignedLanguage& language : signs()) {
        int score = 0;
        for (const Sign& sign : language.signs)
            if (sign.pattern.hasMatch(sample))
                score += sign.weight;
        if (score > 0)
            scored.emplace_back(score, &language.name);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // A best score below 2 is too weak, and a tie for first place is no answer, whichever language
    // the sort left in front.
    if (scored.empty() || scored[0].first < 2 || (scored.size() > 1 && scored[1].first == scored[0].first))
        return QString();
    return *scored[0].second;
}

// ASCII letters only. The "$", "@" and "_" let "$name" and "@media" be read as one word, sign
// included.
bool isWordStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'$' || c == u'@' || c == u'_';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The question mark lets Ruby's "defined?" reach the keyword lookup in one piece.
bool continuesWord(char16_t c)
{
    return isWordStart(c) || isDigit(c) || c == u'?';
}

// A comment marker or delimiter at the position, wholly before the end.
bool textAt(const QString& text, qsizetype position, qsizetype end, const QString& needle)
{
    // The length is tested first because sliced() requires a range inside the text.
    return position + needle.size() <= end && QStringView(text).sliced(position, needle.size()) == needle;
}

// Returns the first position whose character fails the test, or the end; the result equals the
// start when nothing matches, which callers use to detect an empty name.
qsizetype skipWhile(const QString& text, qsizetype position, qsizetype end, bool (*test)(char16_t))
{
    while (position < end && test(text[position].unicode()))
        ++position;
    return position;
}

} // namespace

std::optional<Language> language(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[ {,]+"));
    // Only the first piece counts, and leading separators are skipped: both "Python {.numbers}"
    // and "{python, echo=TRUE}" give "python". A name with no pieces looks up the empty string,
    // which the table doesn't hold.
    const QStringList pieces = name.toLower().split(separators, Qt::SkipEmptyParts);
    const auto found = languages().constFind(pieces.isEmpty() ? QString() : pieces.first());
    if (found == languages().constEnd())
        return std::nullopt;
    return *found;
}

// The cache is keyed by the sample, so editing code beyond it costs no new scoring. The lock isn't
// held while scoring; two threads may score the same sample, and they store the same result.
std::optional<QString> guessName(const QString& code)
{
    const QString sample = sampleOf(code);
    std::optional<QString> name = guesses().find(sample);
    if (!name) {
        name = scoreSample(sample);
        // The empty result is stored too, so that code without a guess isn't scored again each
        // time.
        guesses().insert(sample, *name);
    }
    if (name->isEmpty())
        return std::nullopt;
    return name;
}

// At each position the cases are tried in a fixed order: block comment, line comment, string, tag,
// number, word. A match moves past all it consumed, so keywords inside strings and comments aren't
// coloured, and the tokens come out in text order without overlapping. Positions refer to the
// whole text, not to the range. Nothing before the range is looked at, so it should start outside
// any string or comment.
std::vector<TokenRange> tokens(const QString& text, TextRange range, const Language& language)
{
    std::vector<TokenRange> found;
    const qsizetype start = range.location;
    // The range may reach past the text and is cut to it; a start at or beyond the end yields no
    // tokens.
    const qsizetype end = std::min(range.max(), text.size());
    const auto add = [&](qsizetype from, qsizetype to, Token token) { found.push_back({{from, to - from}, token}); };

    qsizetype p = start;
    while (p < end) {
        const char16_t c = text[p].unicode();

        if (language.blockComment && textAt(text, p, end, language.blockComment->open)) {
            const qsizetype after = p + language.blockComment->open.size();
            const qsizetype close = QStringView(text).first(end).indexOf(language.blockComment->close, after);
            const qsizetype stop = close < 0 ? end : close + language.blockComment->close.size();
            add(p, stop, Token::comment);
            p = stop;
            continue;
        }

        const auto marker = std::find_if(language.lineComments.cbegin(), language.lineComments.cend(),
            [&](const QString& m) { return textAt(text, p, end, m); });
        // A number sign right after a word ("C#", "a#b") opens no comment.
        const bool markerCounts = marker != language.lineComments.cend()
            && !(*marker == u"#" && p > start && continuesWord(text[p - 1].unicode()));
        // The word test above also keeps the number sign in the shell's "$#" from opening a
        // comment, as "$" counts as a word character.
        if (markerCounts) {
            const qsizetype lineFeed = QStringView(text).first(end).indexOf(u'\n', p);
            // The line feed stays outside the comment.
            const qsizetype stop = lineFeed < 0 ? end : lineFeed;
            add(p, stop, Token::comment);
            p = stop;
            continue;
        }

        const bool multiline = language.multilineQuotes.contains(c);
        if (multiline || language.quotes.contains(c)) {
            qsizetype q = p + 1;
            while (q < end) {
                const char16_t u = text[q].unicode();
                if (u == u'\\') {
                    // Steps over the escaped character too, so an escaped quote doesn't close the
                    // string. In "a\"b", quotes included, the scan goes from the backslash at 2 to
                    // the b at 4, and the token covers 0 up to 6.
                    q += 2;
                } else if (u == c) {
                    ++q;
                    break;
                } else if (u == u'\n' && !multiline) {
                    // An unclosed quote colours no further than its own line, so a stray one can't
                    // swallow the code below.
                    break;
                } else {
                    ++q;
                }
            }
            // A backslash as the last character has moved q one past the end.
            q = std::min(q, end);
            add(p, q, Token::string);
            p = q;
            continue;
        }

        if (language.tags && c == u'<') {
            qsizetype nameStart = p + 1;
            if (nameStart < end && text[nameStart] == u'/')
                ++nameStart;
            const qsizetype nameEnd
                = skipWhile(text, nameStart, end, [](char16_t u) { return continuesWord(u) || u == u'-'; });
            if (nameEnd > nameStart) {
                // Only the name is coloured: in "</div>" the token covers 2 up to 5. The scan goes
                // on behind it, so quoted attribute values are found by the string case.
                add(nameStart, nameEnd, Token::keyword);
                p = nameEnd;
            } else {
                // No name follows, as in "<!DOCTYPE" or "a < b": only the bracket is passed over.
                p = p + 1;
            }
            continue;
        }

        if (isDigit(c) && (p == start || !continuesWord(text[p - 1].unicode()))) {
            // Letters and dots are taken along, so "3.14", "0xFF" and "10px" are one token each.
            const qsizetype stop = skipWhile(text, p, end, [](char16_t u) { return continuesWord(u) || u == u'.'; });
            add(p, stop, Token::number);
            p = stop;
            continue;
        }

        if (isWordStart(c)) {
            const qsizetype stop = skipWhile(text, p, end, continuesWord);
            // The word is compared whole, so the "for" in "format" isn't coloured. A word that is
            // no keyword gives no token but is still passed over.
            if (language.keywords.contains(QStringView(text).sliced(p, stop - p).toString()))
                add(p, stop, Token::keyword);
            p = stop;
            continue;
        }

        // Spaces, operators and other characters get no token; this step keeps the loop moving.
        ++p;
    }
    return found;
}

} // namespace bw::CodeHighlighter
