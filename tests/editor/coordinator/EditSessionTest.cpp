/*
 * Checks how a proposed change turns into the edit that is made, or into a refusal. `decide`
 * returns the edit with the kind it is to be made as, whether it is the editor's own in place of
 * the one proposed, and whether to beep. The second test covers `fits`, which tells whether an
 * edit's ranges can be applied to a text without splitting a character or running past the end.
 */
#include "editor/coordinator/EditSession.h"

#include "EditorTestSupport.h"
#include "engine/TypingPast.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// A list handler that completes "- []" into a task box when a space follows it.
std::optional<ProposedChange> completeBox(const QString& text, TextRange at)
{
    if (!text.left(at.location).endsWith(QStringLiteral("- []")))
        return std::nullopt;
    // Puts "[ ] " in place of "[]", with the typed space included, and the caret behind it. At 4
    // in "- [] a" that replaces {2, 2} and leaves the caret at 6.
    return ProposedChange::replacing({at.location - 2, 2}, QStringLiteral("[ ] "), at.location + 2);
}

TEST(EditSession, DecidesTheChangeToMakeAndOnlyThat)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype caret;
        TextReplacement typed;
        EditKind kind;
        std::optional<qsizetype> floor;
        // Null when refused.
        QString after;
        // A handler's answer is made as a command, while a space moved behind bold markers stays
        // typing. This is not compared for refused rows.
        EditKind madeAs;
        // True when the edit differs from the one that came in.
        bool own;
        bool beeps;
    };
    const Case cases[] = {
        {"a plain key is made as it came", QStringLiteral("one two"), 3, {{3, 0}, QStringLiteral("x")},
            EditKind::typing, std::nullopt, QStringLiteral("onex two"), EditKind::typing, false, false},
        {"a space at the end of a bold word is made behind its markers, still as typing",
            QStringLiteral("**b** c"), 3, {{3, 0}, QStringLiteral(" ")}, EditKind::typing, std::nullopt,
            QStringLiteral("**b**  c"), EditKind::typing, true, false},
        {"a space after a list marker becomes the handler's command", QStringLiteral("- [] a"), 4,
            {{4, 0}, QStringLiteral(" ")}, EditKind::typing, std::nullopt, QStringLiteral("- [ ]  a"),
            EditKind::command, true, false},
        {"typing before the floor is refused with a beep", QStringLiteral("one\ntwo"), 5,
            {{2, 0}, QStringLiteral("x")}, EditKind::typing, 4, QString(), EditKind::typing, false, true},
        {"an undo before the floor beeps in the view, not here", QStringLiteral("one\ntwo"), 5,
            {{3, 1}, QString()}, EditKind::undo, 4, QString(), EditKind::undo, false, false},
    };
    for (const Case& c : cases) {
        test::TestStyler styler;
        const auto engine = test::styledEngine(styler, c.text, c.caret);
        test::FakeHandlers handlers;
        handlers.space = completeBox;
        TypingPast typing;
        const EditSession session(*engine, typing, handlers);
        // The caret goes behind the inserted text, as after a plain key: "x" typed at 3 leaves it
        // at 4.
        const ProposedChange proposed{{c.typed}, {c.typed.range.location + c.typed.replacement.size(), 0}};
        const EditSession::Outcome outcome
            = session.decide({{c.caret, 0}, c.floor, &engine->hiddenMarkdown()}, proposed, c.kind, false);
        EXPECT_EQ(outcome.beeps, c.beeps) << c.name;
        // A refused row ends here, because there is no decided edit to look into. The beep has
        // been checked by then, and it is the one thing that tells refused typing from a refused
        // undo.
        if (c.after.isNull()) {
            EXPECT_FALSE(outcome.decided) << c.name;
            continue;
        }
        ASSERT_TRUE(outcome.decided) << c.name;
        EXPECT_EQ(outcome.decided->change.applied(c.text), c.after) << c.name;
        EXPECT_EQ(outcome.decided->kind, c.madeAs) << c.name;
        EXPECT_EQ(outcome.own, c.own) << c.name;
    }
}

// In "a🙂b" the emoji takes two UTF-16 units, at 1 and 2, and the whole text is 4 long. Removing
// {1, 2} takes the emoji whole and fits. An insertion at 2 falls between its halves, {0, 2} ends
// between them, and {3, 2} reaches 5, past the end.
TEST(EditSession, AnEditThatCutsACharacterInHalfDoesNotFit)
{
    const QString text = u"a🙂b"_qs;
    EXPECT_TRUE(EditSession::fits(text, ProposedChange::replacing({1, 2}, QString(), 1)));
    EXPECT_FALSE(EditSession::fits(text, ProposedChange::replacing({2, 0}, QStringLiteral("x"), 3)));
    EXPECT_FALSE(EditSession::fits(text, ProposedChange::replacing({0, 2}, QString(), 0)));
    EXPECT_FALSE(EditSession::fits(text, ProposedChange::replacing({3, 2}, QString(), 3)));
}

} // namespace
} // namespace bw
