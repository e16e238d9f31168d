#include "engine/TypingPast.h"

#include "styling/StylingResult.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// "**b**" with its delimiters hidden, edited the way the editor does: the answered edit is made
// and reported back as a text change.
struct Typist {
    QString text = QStringLiteral("**b**");
    TypingPast typing;

    HiddenMarkdown map() const
    {
        StylingResult result;
        if (text.startsWith(QStringLiteral("**b**")))
            result.recordDelimiters({0, 5}, 2, 2);
        return HiddenMarkdown(result, text);
    }

    std::optional<ProposedChange> type(const QString& typed, qsizetype caret)
    {
        const auto edit = typing.keystroke(map(), typed, {caret, 0}, {caret, 0});
        if (edit)
            change(edit->replacements.front().range, edit->replacements.front().replacement);
        return edit;
    }

    void change(TextRange range, const QString& replacement)
    {
        text.replace(range.location, range.length, replacement);
        typing.textChanged(range, replacement);
    }
};

TEST(TypingPast, SpacesAreHeldBehindTheMarkersUntilAWordTakesThem)
{
    Typist typist;
    ASSERT_TRUE(typist.type(QStringLiteral(" "), 3));
    ASSERT_TRUE(typist.type(QStringLiteral(" "), 6));
    typist.typing.selectionChanged({7, 0});
    const auto word = typist.type(QStringLiteral("c"), 7);
    ASSERT_TRUE(word);
    EXPECT_EQ(typist.text, QStringLiteral("**b  c**"));
    EXPECT_EQ(word->selection, (TextRange{6, 0}));
    EXPECT_EQ(typist.typing.pending(), std::nullopt);
}

TEST(TypingPast, AnyOtherChangeOfTheTextDropsTheHold)
{
    struct Case {
        const char* name;
        std::function<void(Typist&)> between;
    };
    const Case cases[] = {
        // A command rewrites the span and leaves the caret where it was: the held range now
        // covers other text, which must not be moved behind the next word.
        {"a command rewriting the span",
            [](Typist& t) {
                t.change({0, 5}, QStringLiteral("*b*xx"));
            }},
        {"a caret moved elsewhere",
            [](Typist& t) {
                t.typing.selectionChanged({1, 0});
            }},
        {"a selection at the hold's end",
            [](Typist& t) {
                t.typing.selectionChanged({5, 1});
            }},
    };
    for (const Case& c : cases) {
        Typist typist;
        ASSERT_TRUE(typist.type(QStringLiteral(" "), 3)) << c.name;
        c.between(typist);
        EXPECT_EQ(typist.typing.pending(), std::nullopt) << c.name;
        const QString before = typist.text;
        EXPECT_EQ(typist.type(QStringLiteral("c"), 6), std::nullopt) << c.name;
        EXPECT_EQ(typist.text, before) << c.name;
    }
}

TEST(TypingPast, AFormattingCommandWithTheHeldMarkerOnlyEndsTheHold)
{
    Typist typist;
    ASSERT_TRUE(typist.type(QStringLiteral(" "), 3));
    EXPECT_FALSE(typist.typing.releases(QStringLiteral("*"), typist.text));
    EXPECT_TRUE(typist.typing.pending());
    EXPECT_TRUE(typist.typing.releases(QStringLiteral("**"), typist.text));
    EXPECT_EQ(typist.typing.pending(), std::nullopt);
}

} // namespace
} // namespace bw
