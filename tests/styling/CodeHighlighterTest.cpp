#include "styling/CodeHighlighter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace bw {
namespace {

using CodeHighlighter::Token;

const char* tokenName(Token token)
{
    switch (token) {
    case Token::keyword:
        return "keyword";
    case Token::string:
        return "string";
    case Token::number:
        return "number";
    case Token::comment:
        return "comment";
    }
    return "?";
}

// "kind:text" for each token, joined by " | ".
std::string describe(const QString& text, const std::vector<CodeHighlighter::TokenRange>& tokens)
{
    QStringList parts;
    for (const auto& [range, token] : tokens)
        parts << QString::fromLatin1(tokenName(token)) + u':' + text.mid(range.location, range.length);
    return parts.join(QStringLiteral(" | ")).toStdString();
}

TEST(CodeHighlighter, FindsLanguagesByTheFirstWordOfTheInfoString)
{
    struct Case {
        const char* name;
        const char* keywordItMustKnow;
    };
    const Case known[] = {
        {"Python", "elif"},
        {"python3 {.numberLines}", "elif"},
        {"js,linenos", "typeof"},
        {"C++", "nullptr"},
        {"yml", "yes"},
        {"sql", "SELECT"},
    };
    for (const Case& c : known) {
        const auto language = CodeHighlighter::language(QString::fromUtf8(c.name));
        ASSERT_TRUE(language) << c.name;
        EXPECT_TRUE(language->keywords.contains(QString::fromUtf8(c.keywordItMustKnow))) << c.name;
    }
    for (const char* unknown : {"klingon", "", " ", "pythonic"})
        EXPECT_FALSE(CodeHighlighter::language(QString::fromUtf8(unknown))) << unknown;
}

TEST(CodeHighlighter, GuessesOnlyALanguageClearlyAhead)
{
    struct Case {
        const char* code;
        const char* guess; // nullptr: no guess
    };
    const Case cases[] = {
        {"SELECT a FROM t WHERE b = 1", "sql"},
        {"x := 1", nullptr},
        // javascript 3 (const, =>, ===) against swift 3 (guard … else, ??): a tie guesses nothing.
        {"const total = a ?? b\nguard ok else { f(x => x === 1) }", nullptr},
        {"#include <stdio.h>\nint main(void) {\n  printf(\"hi\");\n}", "c"},
        {"def area(r):\n    return 3.14 * r * r\n", "python"},
        {"package main\n\nimport \"fmt\"\n", "go"},
        {"<!doctype html>\n<div>hi</div>", "html"},
        {"just some words", nullptr},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        for (int pass = 0; pass < 2; ++pass) { // the second answer comes from the cache
            const auto guess = CodeHighlighter::guessName(code);
            if (c.guess) {
                EXPECT_EQ(guess.value_or(QStringLiteral("<none>")).toStdString(), c.guess) << c.code;
                EXPECT_TRUE(CodeHighlighter::language(*guess)) << c.code;
            } else {
                EXPECT_FALSE(guess) << c.code << " guessed " << guess->toStdString();
            }
        }
    }
}

TEST(CodeHighlighter, GuessReadsOnlyTheFirstFourThousandCharacters)
{
    const QString filler = QString(3999, u' ') + u'\n';
    EXPECT_EQ(CodeHighlighter::guessName(QStringLiteral("package main\n") + filler), QStringLiteral("go"));
    EXPECT_FALSE(CodeHighlighter::guessName(filler + QStringLiteral("package main\n")));
    // Nor more than four thousand units: a letter with thousands of combining marks is one
    // character, but the signs would take seconds over it.
    const QString marked = u'x' + QString(5000, QChar(0x0301)) + u'\n';
    EXPECT_FALSE(CodeHighlighter::guessName(marked + QStringLiteral("package main\n")));
}

TEST(CodeHighlighter, SplitsCodeIntoTokens)
{
    struct Case {
        const char* language;
        const char* code;
        const char* tokens;
    };
    const Case cases[] = {
        {"sh", "echo $HOME # note\na#b", "keyword:echo | comment:# note"},
        {"python", "x = 'abc\ny = 1", "string:'abc | number:1"},
        {"js", "a = `x\ny` + 'p\nq", "string:`x\ny` | string:'p"},
        {"c", R"(s = "a\"b"; /* open)", R"(string:"a\"b" | comment:/* open)"},
        {"html", "<div><!-- c --></div>", "keyword:div | comment:<!-- c --> | keyword:div"},
        {"css", "@font-face { width: 10px; }", "keyword:@font | number:10px"},
        {"swift", "let a1 = 0x1F + 1.5e3", "keyword:let | number:0x1F | number:1.5e3"},
        {"ruby", "if defined?(x) then end", "keyword:if | keyword:defined? | keyword:then | keyword:end"},
        {"sql", "select 1 -- why\nFROM", "keyword:select | number:1 | comment:-- why | keyword:FROM"},
        {"json", R"({"a": true, "b": null})", R"(string:"a" | keyword:true | string:"b" | keyword:null)"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const auto language = CodeHighlighter::language(QString::fromUtf8(c.language));
        ASSERT_TRUE(language) << c.language;
        EXPECT_EQ(describe(code, CodeHighlighter::tokens(code, {0, code.size()}, *language)), c.tokens) << c.code;
    }
}

TEST(CodeHighlighter, TokensStayInsideTheRange)
{
    const QString code = QStringLiteral("x /* long comment */ 'str' 12");
    const auto c = *CodeHighlighter::language(QStringLiteral("c"));
    EXPECT_EQ(describe(code, CodeHighlighter::tokens(code, {2, 5}, c)), "comment:/* lo");
    EXPECT_EQ(describe(code, CodeHighlighter::tokens(code, {21, 3}, c)), "string:'st");
    EXPECT_EQ(describe(code, CodeHighlighter::tokens(code, {28, 1}, c)), "number:2");
    EXPECT_TRUE(CodeHighlighter::tokens(code, {5, 0}, c).empty());
}

} // namespace
} // namespace bw
