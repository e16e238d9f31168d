/*
 * Checks what the screenplay editor offers to complete at a caret, and the lists of places and
 * character names behind those offers. Each row of the first test joins a finished script to a
 * half-typed last line, asks for an offer at the marked caret, and compares the range to be
 * replaced and the candidates in their order. The same question is then put again with a script
 * parsed beforehand, which has to give an equal answer. The second test reads places and names
 * straight from a parsed script.
 */
#include "support/MarkedText.h"

#include "editor/completion/ScreenplayCompletion.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::MarkedText;

namespace {

// The blank line at the end lets the typed line start a paragraph of its own. The rows that append
// "Rain.\n" take that away and expect no offer.
const QString kitchen = QStringLiteral("INT. KITCHEN - DAY\n\nRain.\n\n");
// SAM speaks last, so SAM comes before SARAH in the candidates, against the alphabet and the order
// of entrance.
const QString sarahThenSam = QStringLiteral("SARAH\nHello.\n\nSAM\nHi.\n\n");
// Cues forced in mixed case, the latest spelling of SARAH among them.
const QString forcedNames = QStringLiteral("SARAH\nHello.\n\n@McCLANE\nYes.\n\n@Sarah\nNo.\n\n");
// Numbered scenes: the number belongs to the scene, not to its place.
const QString numbered = QStringLiteral("INT. KITCHEN #1#\n\nRain.\n\nEXT. GARDEN - DAY #2A#\n\nSun.\n\n");

struct OfferCase {
    QString script;
    // The ‸ marks the caret and is taken out before the text is used.
    const char16_t* typed;
    // The typed part the offer replaces, and its candidates; no typed part for no offer.
    const char16_t* replaced;
    // Compared as a list, so the order counts as well as the contents.
    QStringList candidates;
};

} // namespace

TEST(ScreenplayCompletion, Offers)
{
    const QStringList fades{QStringLiteral("FADE IN:"), QStringLiteral("FADE OUT."), QStringLiteral("FADE TO BLACK.")};
    // A place needs one letter before it is offered and a cue needs two, while a time is offered
    // right after the dash. A line that is already complete, such as "SAM" or "EXT. KITCHEN -
    // DAY", gets no offer.
    const std::vector<OfferCase> cases{
        {kitchen, u"EXT. KIT‸", u"KIT", {QStringLiteral("KITCHEN")}},
        {kitchen, u"EXT. KITCHEN - N‸", u"N", {QStringLiteral("NIGHT")}},
        {kitchen, u"EXT. KITCHEN - ‸", u"", ScreenplayCompletion::times()},
        {kitchen, u"INT. ‸", nullptr, {}},
        {kitchen, u"int. kit‸", u"kit", {QStringLiteral("KITCHEN")}},
        {kitchen, u"EXT. KITCHEN - DAY‸", nullptr, {}},
        {sarahThenSam, u"SA‸", u"SA", {QStringLiteral("SAM"), QStringLiteral("SARAH")}},
        {sarahThenSam, u"FA‸", u"FA", fades},
        {sarahThenSam, u"sa‸", nullptr, {}},
        {sarahThenSam, u"@Sa‸", nullptr, {}},
        {sarahThenSam, u"@SA‸", u"SA", {QStringLiteral("SAM"), QStringLiteral("SARAH")}},
        {sarahThenSam, u"SARAH (V‸", u"(V", {QStringLiteral("(V.O.)")}},
        {sarahThenSam, u"@Sarah (‸", u"(", ScreenplayCompletion::extensions()},
        {sarahThenSam, u"SARAH (V.O.)‸", nullptr, {}},
        {sarahThenSam, u"S‸", nullptr, {}},
        {sarahThenSam, u"SAM‸", nullptr, {}},
        {sarahThenSam, u" SA‸", nullptr, {}},
        {sarahThenSam, u"\tSA‸", nullptr, {}},
        {sarahThenSam, u"SA‸M", nullptr, {}},
        {sarahThenSam + QStringLiteral("Rain.\n"), u"SA‸", nullptr, {}},
        {kitchen + QStringLiteral("Rain.\n"), u"EXT. KIT‸", nullptr, {}},
        {forcedNames, u"MC‸", u"MC", {QStringLiteral("MCCLANE")}},
        {forcedNames, u"@MC‸", u"MC", {QStringLiteral("McCLANE")}},
        {forcedNames, u"SA‸", u"SA", {QStringLiteral("SARAH")}},
        {forcedNames, u"@SA‸", u"SA", {QStringLiteral("Sarah")}},
        {numbered, u"EXT. ‸", nullptr, {}},
        {numbered, u"EXT. K‸", u"K", {QStringLiteral("KITCHEN")}},
        {numbered, u"INT. G‸", u"G", {QStringLiteral("GARDEN")}},
    };
    for (const OfferCase& c : cases) {
        const MarkedText typed = MarkedText::parse(QString::fromUtf16(c.typed));
        const QString text = c.script + typed.text;
        // The mark's position counts from the start of the typed part, so the script's length is
        // added. For "EXT. KIT‸" after the 27 characters of `kitchen` the caret is 27 + 8 = 35,
        // and the offer should cover 32 to 35.
        const qsizetype caret = c.script.size() + typed.selection.location;
        const std::optional<ScreenplayCompletion::Offer> offer = ScreenplayCompletion::offer(text, caret);
        const std::string where = typed.written().toStdString();
        // A null pointer means no offer at all. An empty string is a different answer: an offer
        // whose range is empty, as after "EXT. KITCHEN - ".
        if (!c.replaced) {
            EXPECT_EQ(offer, std::nullopt) << where;
            continue;
        }
        // Has to stop the test on failure, because the lines below dereference the offer.
        ASSERT_TRUE(offer) << where;
        EXPECT_EQ(text.mid(offer->range.location, offer->range.length), QString::fromUtf16(c.replaced)) << where;
        // The range ends at the caret, so that taking a candidate replaces just what was typed.
        EXPECT_EQ(offer->range.max(), caret) << where;
        EXPECT_EQ(offer->candidates, c.candidates) << where;
        // The parsed script gives the same answer as parsing on demand.
        const Screenplay screenplay = Screenplay::parse(text);
        EXPECT_EQ(ScreenplayCompletion::offer(text, caret, &screenplay), offer) << where;
    }
}

TEST(ScreenplayCompletion, PlacesAndNamesLatestFirstEachOnce)
{
    const QString text = QStringLiteral("INT. KITCHEN - DAY\n\nEXT. garden\n\nINT. KITCHEN - NIGHT\n\nSARAH\nHi.\n\n"
                                        "@McCLANE (V.O.)\nYes.\n\n@Sarah\nNo.\n\nINT. HALL");
    const Screenplay screenplay = Screenplay::parse(text);
    // Start of the last line, "INT. HALL", which stands for the line being typed. Passing it keeps
    // that line out of the lists, or a half-typed place would be offered back to its writer.
    const qsizetype typing = text.lastIndexOf(u'\n') + 1;
    EXPECT_EQ(ScreenplayCompletion::places(screenplay, text, typing),
        (QStringList{QStringLiteral("KITCHEN"), QStringLiteral("GARDEN")}));
    // No line starts at -1, so nothing is left out and HALL comes first.
    EXPECT_EQ(ScreenplayCompletion::places(screenplay, text, -1),
        (QStringList{QStringLiteral("HALL"), QStringLiteral("KITCHEN"), QStringLiteral("GARDEN")}));
    // SARAH and @Sarah count as one name in its latest spelling, and the "(V.O.)" after McCLANE is
    // no part of the name.
    EXPECT_EQ(ScreenplayCompletion::names(screenplay, text, typing),
        (QStringList{QStringLiteral("Sarah"), QStringLiteral("McCLANE")}));
}
