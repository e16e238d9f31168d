#include "support/MarkedText.h"

#include "commands/screenplay/ScreenplayElementCommands.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::MarkedText;

namespace {

using Style = ScreenplayElementStyle;

struct ApplyCase {
    Style style;
    const char16_t* before;
    const char16_t* after;
};

void expectApplied(std::initializer_list<ApplyCase> cases)
{
    for (const ApplyCase& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, ScreenplayElementCommands::apply(c.style, before.text, before.selection)),
            QString::fromUtf16(c.after))
            << rawValue(c.style).toStdString() << " on " << before.written().toStdString();
    }
}

// The style the parser gives the caret's line once the change is made.
std::optional<Style> styleAfter(Style style, const QString& marked)
{
    const MarkedText before = MarkedText::parse(marked);
    const ProposedChange change = ScreenplayElementCommands::apply(style, before.text, before.selection);
    const Screenplay screenplay = Screenplay::parse(change.applied(before.text));
    const Screenplay::Element* element = screenplay.element(change.selection.location);
    return element ? screenplayElementStyle(element->kind) : std::nullopt;
}

} // namespace

TEST(ScreenplayElementStyle, ConvertsParsedKindsWithLyricsAsDialogue)
{
    using Kind = Screenplay::Element::Kind;
    EXPECT_EQ(screenplayElementStyle(Kind::lyric), Style::dialogue);
    EXPECT_EQ(screenplayElementStyle(Kind::sceneHeading), Style::sceneHeading);
    for (Kind none :
        {Kind::section, Kind::titleKey, Kind::titleValue, Kind::synopsis, Kind::pageBreak, Kind::boneyard, Kind::blank})
        EXPECT_EQ(screenplayElementStyle(none), std::nullopt);
    for (Style style : allScreenplayElementStyles)
        EXPECT_EQ(screenplayElementStyle(rawValue(style)), style);
    EXPECT_EQ(screenplayElementStyle(u"lyric"), std::nullopt);
}

TEST(ScreenplayElementCommands, RewritesTheLineAsTheParserReadsIt)
{
    expectApplied({
        {Style::sceneHeading, u"Rain.\n\nint. kitchen - day‸", u"Rain.\n\nINT. KITCHEN - DAY‸"},
        {Style::sceneHeading, u"Rain.\n\nkitch‸en", u"Rain.\n\n.KITCHEN‸"},
        {Style::character, u"Rain.\n\njo‸hn\nHello.", u"Rain.\n\nJOHN‸\nHello."},
        {Style::character, u"Rain.\n\njohn‸", u"Rain.\n\n@JOHN‸"},
        {Style::character, u"Rain.\n\nMcCLANE‸\nYippee.", u"Rain.\n\n@McCLANE‸\nYippee."},
        {Style::dialogue, u"JOHN\n(beat)‸\nNo.", u"JOHN\nbeat‸\nNo."},
        {Style::action, u"Rain.\n\n(beat)‸", u"Rain.\n\nbeat‸"},
        {Style::parenthetical, u"JOHN\nwhispers‸\nHi.", u"JOHN\n(whispers)‸\nHi."},
        {Style::parenthetical, u"JOHN\n(whispers‸\nHi.", u"JOHN\n(whispers‸\nHi."},
        {Style::centered, u"Rain.\n\nthe end‸", u"Rain.\n\n> the end‸ <"},
        {Style::transition, u"Rain.\n\ncut to:‸\n\nINT. HALL - DAY", u"Rain.\n\nCUT TO:‸\n\nINT. HALL - DAY"},
        {Style::sceneHeading, u"Rain.\n\n‸", u"Rain.\n\n.‸"},
        {Style::action, u"Rain.\n\n‸", u"Rain.\n\n‸"},
        {Style::character, u"Rain.\n\n‸", u"Rain.\n\n@‸"},
        {Style::parenthetical, u"Rain.\n\n‸", u"Rain.\n\n(‸)"},
        {Style::dialogue, u"Rain.\n\n‸", u"Rain.\n\n‸"},
        {Style::transition, u"Rain.\n\n‸", u"Rain.\n\n> ‸"},
        {Style::centered, u"Rain.\n\n‸", u"Rain.\n\n> ‸ <"},
        {Style::dialogue, u"JOHN\n()‸", u"JOHN\n‸"},
    });
}

TEST(ScreenplayElementCommands, ForcedFormsParseAsTheStyleAsked)
{
    // Dialogue and parentheticals have no forcing character: they depend on the cue above.
    for (Style style : {Style::sceneHeading, Style::action, Style::character, Style::transition, Style::centered}) {
        for (const char16_t* line : {u"Rain.\n\nsome words‸", u"Rain.\n\nSOME WORDS‸\n\nMore."}) {
            EXPECT_EQ(styleAfter(style, QString::fromUtf16(line)), style)
                << rawValue(style).toStdString() << " on " << QString::fromUtf16(line).toStdString();
        }
    }
}

TEST(ScreenplayElementCommands, DialogueJoinsTheCueAcrossLineFeedsOnly)
{
    expectApplied({
        {Style::dialogue, u"JOHN\n\nHello there.‸", u"JOHN\nHello there.‸"},
        {Style::dialogue, u"Rain.\n\nJOHN\n\n\nHello there.‸", u"Rain.\n\nJOHN\nHello there.‸"},
        {Style::parenthetical, u"JOHN\n\nquietly‸", u"JOHN\n(quietly)‸"},
        // A carriage return is not blank-line material: the walk stops and the line stays put.
        {Style::dialogue, u"JOHN\r\n\r\nHello there.‸", u"JOHN\r\n\r\nHello there.‸"},
    });
}

TEST(ScreenplayElementCommands, ToggleUnderline)
{
    const auto expect = [](const char16_t* before, const char16_t* after) {
        const MarkedText marked = MarkedText::parse(QString::fromUtf16(before));
        EXPECT_EQ(test::afterChange(marked, ScreenplayElementCommands::toggleUnderline(marked.text, marked.selection)),
            QString::fromUtf16(after));
    };
    expect(u"a _⟦word⟧_ b", u"a ⟦word⟧ b");
    expect(u"a ⟦word⟧ b", u"a _⟦word⟧_ b");
    expect(u"a ‸b", u"a _‸_b");
    // The closing underscore would lie past the end of the text: underscores are added.
    expect(u"_⟦word⟧", u"__⟦word⟧_");
}
