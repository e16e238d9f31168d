/*
 * Checks that spaces typed at the end of a styled span are held behind its closing marker until a
 * word draws them in, and that formatting shortcuts cooperate with that hold. Two small drivers
 * each own a text and a TypingPast: they ask keystroke() for an edit, make it, then report it
 * through textChanged(). The hold lives on between calls, so each report has to follow its edit.
 * Typist leaves caret reports to its tests, while ShortcutWriter sends them itself.
 */
#include "engine/TypingPast.h"

#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingStores.h"
#include "support/MarkedText.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// "**b**" with its delimiters hidden, edited the way the editor does: the answered edit is made
// and reported back as a text change.
struct Typist {
    QString text = QStringLiteral("**b**");
    TypingPast typing;

    // The delimiters are recorded by hand: the span 0 to 5 with two hidden characters at each end.
    // Spaces behind the run keep the prefix, so the map still fits while they are held; once the
    // span is rewritten the map is empty.
    HiddenMarkdown map() const
    {
        StylingResult result;
        if (text.startsWith(QStringLiteral("**b**")))
            result.recordDelimiters({0, 5}, 2, 2);
        return HiddenMarkdown(result, text);
    }

    // An answered edit is made at once. A refusal leaves the text as it was, without the plain
    // insertion, so a test can compare the text before and after.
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

// The space typed at 3 lands behind the run, so the next is typed at 6 and the caret is then at 7.
// The c takes both spaces back inside, giving "**b  c**" with the caret at 6, between the c and
// the closing marker.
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
                // Five characters replace five, so the text is still 6 long and neither its length
                // nor the caret shows that the hold is stale.
                t.change({0, 5}, QStringLiteral("*b*xx"));
            }},
        {"a caret moved elsewhere",
            [](Typist& t) {
                t.typing.selectionChanged({1, 0});
            }},
        {"a selection at the hold's end",
            [](Typist& t) {
                // This selection ends at 6, where the hold ends, but it is not empty, so matching
                // the end is not enough to keep the hold.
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

// One star is the start of the held marker but not the same marker, so it must leave the hold
// alone. The order matters: a matching call to releases() also clears the hold.
TEST(TypingPast, AFormattingCommandWithTheHeldMarkerOnlyEndsTheHold)
{
    Typist typist;
    ASSERT_TRUE(typist.type(QStringLiteral(" "), 3));
    EXPECT_FALSE(typist.typing.releases(QStringLiteral("*"), typist.text));
    EXPECT_TRUE(typist.typing.pending());
    EXPECT_TRUE(typist.typing.releases(QStringLiteral("**"), typist.text));
    EXPECT_EQ(typist.typing.pending(), std::nullopt);
}

// A writer at a marked text who types words and presses the bold and italic shortcuts, of which
// only what the hold answers is made here: a press it does not take fails the case.
struct ShortcutWriter {
    explicit ShortcutWriter(const char16_t* marked) : at(test::MarkedText::parse(QString::fromUtf16(marked))) {}

    test::MarkedText at;
    TypingPast typing;
    StylingStores stores;
    // Built from stores.context(), so stores must stay declared above it: members are initialised
    // in the order of their declaration.
    MarkdownStyler styler{test::stylingTheme(), stores.context()};

    HiddenMarkdown map() { return HiddenMarkdown(test::style(styler, at.text).result, at.text); }

    void type(const QString& typed)
    {
        const TextRange caret{at.selection.location, 0};
        const auto edit = typing.keystroke(map(), typed, caret, caret);
        const TextReplacement made = edit ? edit->replacements.front() : TextReplacement{caret, typed};
        at.text.replace(made.range.location, made.range.length, made.replacement);
        typing.textChanged(made.range, made.replacement);
        at.selection = edit ? edit->selection : TextRange{caret.location + typed.size(), 0};
        typing.selectionChanged(at.selection);
    }

    // An existing hold is asked first, and closes() only when it does not take the marker. Neither
    // path changes the text; at most the caret moves.
    bool press(const QString& marker)
    {
        if (typing.releases(marker, at.text))
            return true;
        const auto caret = typing.closes(map(), marker, at.selection);
        if (!caret)
            return false;
        at.selection = {*caret, 0};
        typing.selectionChanged(at.selection);
        return true;
    }
};

// A press changes only where later words land: after italic they go behind one star with two left
// over, after bold behind two with one left. Both presses, in either order, put them behind the
// whole run.
TEST(TypingPast, ShortcutsEndOneOfTheStylesAClosingRunHolds)
{
    struct Case {
        const char16_t* start;
        // Markers are the shortcuts pressed; anything else is typed.
        std::vector<QString> steps;
        const char16_t* meant;
    };
    const QString italic = QStringLiteral("*");
    const QString bold = QStringLiteral("**");
    const Case cases[] = {
        {u"***both‸***", {italic, bold, u" after"_qs}, u"***both*** after‸"},
        {u"***both‸***", {bold, italic, u" after"_qs}, u"***both*** after‸"},
        {u"***both‸***", {italic, u" more"_qs}, u"***both* more‸**"},
        {u"***both‸***", {bold, u" more"_qs}, u"***both** more‸*"},
        // A shortcut after spaces the hold took behind the run leaves the other style held.
        {u"***both‸***", {u" "_qs, italic, u"more"_qs}, u"***both* more‸**"},
        {u"***both‸***", {u" "_qs, bold, u"more"_qs}, u"***both** more‸*"},
    };
    for (const Case& c : cases) {
        ShortcutWriter writer(c.start);
        for (const QString& step : c.steps) {
            // The assertion macro guards against a dangling else, so the else below pairs with
            // this if even without braces.
            if (step == italic || step == bold)
                ASSERT_TRUE(writer.press(step)) << step.toStdString() << " at " << writer.at.written().toStdString();
            else
                writer.type(step);
        }
        EXPECT_EQ(writer.at.written(), QString::fromUtf16(c.meant));
    }
}

TEST(TypingPast, ARunThatHoldsOnlyTheMarkerIsLeftToTheCommand)
{
    // Only the first entry names std::pair, which fixes the element type for the braced ones. The
    // last two put the caret past the run and inside the word, where no closing run lies ahead of
    // it.
    for (const auto& [start, marker] : {std::pair{u"**bold‸**", u"**"}, {u"**bold‸**", u"*"}, {u"*it‸*", u"*"},
             {u"***both***‸", u"*"}, {u"***bo‸th***", u"*"}}) {
        ShortcutWriter writer(start);
        EXPECT_FALSE(writer.press(QString::fromUtf16(marker))) << writer.at.written().toStdString();
        EXPECT_EQ(writer.typing.pending(), std::nullopt);
    }
}

} // namespace
} // namespace bw
