#pragma once

#include "text/TextRange.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace bw {

// A small lexer for colouring code blocks: a language by its fence name, a guess from telltale
// patterns for code that names none, and keyword, string, number and comment tokens. No grammar
// and no nesting, so it is cheap enough for every restyle.
namespace CodeHighlighter {

struct Language {
    struct Delimiters {
        QString open;
        QString close;
    };

    // Each starts a comment that runs to the end of the line.
    QStringList lineComments;
    std::optional<Delimiters> blockComment;
    // Open and close a string that ends at the line's end at the latest.
    QSet<char16_t> quotes;
    // Open and close a string that may span lines.
    QSet<char16_t> multilineQuotes;
    // Case-sensitive.
    QSet<QString> keywords;
    // Markup: the name after "<" or "</" is a keyword.
    bool tags = false;
};

enum class Token { keyword, string, number, comment };

struct TokenRange {
    TextRange range;
    Token token = Token::keyword;

    friend bool operator==(const TokenRange&, const TokenRange&) = default;
};

// The language of a fence's info string: its first word, lower-cased, split at spaces, "{" and ",".
std::optional<Language> language(const QString& name);

// The language the code most likely is, or nothing when no language is clearly ahead. Reads at
// most the first 4000 characters and remembers each sample's answer.
std::optional<QString> guessName(const QString& code);

// The tokens inside the range, in text order, never overlapping.
std::vector<TokenRange> tokens(const QString& text, TextRange range, const Language& language);

} // namespace CodeHighlighter
} // namespace bw
