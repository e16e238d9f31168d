#include "support/MarkedText.h"

#include "commands/LongDate.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::MarkedText;

namespace {

using Extra = ScreenplayExtra;

struct ToggleCase {
    Extra extra;
    const char16_t* before;
    const char16_t* after;
};

void expectToggled(std::initializer_list<ToggleCase> cases)
{
    for (const ToggleCase& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, ScreenplayExtraCommands::toggle(c.extra, before.text, before.selection)),
            QString::fromUtf16(c.after))
            << rawValue(c.extra).toStdString() << " on " << before.written().toStdString();
    }
}

std::set<Extra> activeAt(const char16_t* marked)
{
    const MarkedText text = MarkedText::parse(QString::fromUtf16(marked));
    return ScreenplayExtraCommands::active(Screenplay::parse(text.text), text.text, text.selection);
}

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QDate march7(2025, 3, 7);

} // namespace

TEST(ScreenplayExtraCommands, NotesWrapAndUnwrap)
{
    expectToggled({
        {Extra::note, u"He ⟦waits⟧.", u"He [[⟦waits⟧]]."},
        {Extra::note, u"He [[wa‸its]].", u"He ⟦waits⟧."},
        {Extra::note, u"He ‸waits.", u"He [[‸]]waits."},
        // A selection over two lines makes an empty note at its start.
        {Extra::note, u"He ⟦waits.\nShe⟧ goes.", u"He [[‸]]waits.\nShe goes."},
    });
}

TEST(ScreenplayExtraCommands, SectionsAndSynopsesSwitchTheLinePrefix)
{
    expectToggled({
        {Extra::section, u"INT. HALL - DAY\n\nAct one‸", u"INT. HALL - DAY\n\n# Act one‸"},
        {Extra::section, u"INT. HALL - DAY\n\n# Act one‸", u"INT. HALL - DAY\n\nAct one‸"},
        {Extra::synopsis, u"INT. HALL - DAY\n\n= They ‸meet.", u"INT. HALL - DAY\n\nThey meet.‸"},
        {Extra::section, u"INT. HALL - DAY\n\n= They ‸meet.", u"INT. HALL - DAY\n\n# They meet.‸"},
        {Extra::synopsis, u"INT. HALL - DAY\n\n# They ‸meet.", u"INT. HALL - DAY\n\n= They meet.‸"},
    });
}

TEST(ScreenplayExtraCommands, HiddenWrapsTheLineOrUnwrapsItsBoneyard)
{
    expectToggled({
        {Extra::hidden, u"Rain.\n\nHe wa‸its.\n\nSun.", u"Rain.\n\n/*⟦He waits.⟧*/\n\nSun."},
        {Extra::hidden, u"Rain.\n\n/*He wa‸its.*/\n\nSun.", u"Rain.\n\n⟦He waits.⟧\n\nSun."},
        {Extra::hidden, u"Rain. ⟦He waits.⟧", u"Rain. /*⟦He waits.⟧*/"},
        // Unclosed, the boneyard runs to the end of the text and all of it after "/*" comes back.
        {Extra::hidden, u"Rain.\n/*He wa‸its.\nSun.", u"Rain.\n⟦He waits.\nSun.⟧"},
    });
}

TEST(ScreenplayExtraCommands, PageBreakStandsBetweenBlankLines)
{
    expectToggled({
        {Extra::pageBreak, u"AB‸C\nDEF", u"ABC\n\n===\n\n‸DEF"},
        {Extra::pageBreak, u"ABC\n\nDEF‸", u"ABC\n\nDEF\n\n===\n\n‸"},
        {Extra::pageBreak, u"‸", u"===\n\n‸"},
        {Extra::pageBreak, u"‸\nABC", u"===\n\n‸ABC"},
        {Extra::pageBreak, u"AB‸C\n\n\nDEF", u"ABC\n\n===\n\n‸\nDEF"},
        // Carriage returns are not blank lines: both sides still get their two line feeds.
        {Extra::pageBreak, u"AB‸C\r\nDEF", u"ABC\n\n===\n\n‸\r\nDEF"},
    });
}

TEST(ScreenplayExtraCommands, ActiveExtras)
{
    EXPECT_EQ(activeAt(u"# Act ‸one"), std::set<Extra>{Extra::section});
    EXPECT_EQ(activeAt(u"INT. HALL - DAY\n\n= They ‸meet."), std::set<Extra>{Extra::synopsis});
    EXPECT_EQ(activeAt(u"Rain.\n\nHe [[wa‸its]]."), std::set<Extra>{Extra::note});
    EXPECT_EQ(activeAt(u"Rain.\n\n/*He wa‸its.\n\nSun.*/"), std::set<Extra>{Extra::hidden});
    EXPECT_EQ(activeAt(u"Rain. /*He wa‸its.*/ More."), std::set<Extra>{Extra::hidden});
    EXPECT_EQ(activeAt(u"Rain.\n\n==‸=\n\nSun."), std::set<Extra>{});
    EXPECT_EQ(activeAt(u"Rain.\n\n‸===\n\nSun."), std::set<Extra>{});
}

TEST(ScreenplayExtraCommands, TitleTemplateHasTheLongDateWithoutWeekday)
{
    EXPECT_EQ(ScreenplayExtraCommands::titleTemplate(QStringLiteral("Ada Quill"), march7, english),
        QStringLiteral(
            "Title: Untitled\nCredit: Written by\nAuthor: Ada Quill\nContact: \nDraft date: March 7, 2025\n"));
    EXPECT_EQ(ScreenplayExtraCommands::titleTemplate(QString(), march7, english).split(u'\n').at(2),
        QStringLiteral("Author: "));
    const QString title = ScreenplayExtraCommands::titleTemplate(QString(), march7, english);
    EXPECT_EQ(
        title.mid(ScreenplayExtraCommands::titleSelection.location, ScreenplayExtraCommands::titleSelection.length),
        QStringLiteral("Untitled"));
}

TEST(ScreenplayExtraCommands, LongDatePatternsLoseOnlyTheWeekday)
{
    struct Case {
        QLocale locale;
        const char16_t* expected;
    };
    for (const Case& c : {
             Case{english, u"March 7, 2025"},
             Case{QLocale(QLocale::German, QLocale::Germany), u"7. März 2025"},
             Case{QLocale(QLocale::French, QLocale::France), u"7 mars 2025"},
             Case{QLocale(QLocale::Japanese, QLocale::Japan), u"2025年3月7日"},
         })
        EXPECT_EQ(LongDate::format(march7, c.locale), QString::fromUtf16(c.expected))
            << c.locale.name().toStdString() << " " << c.locale.dateFormat(QLocale::LongFormat).toStdString();
}

TEST(ScreenplayExtraCommands, TitlePage)
{
    const QString title = ScreenplayExtraCommands::titleTemplate(QStringLiteral("Ada"), march7, english);
    EXPECT_EQ(ScreenplayExtraCommands::titlePage(
                  QStringLiteral("Title: Pilot\n\nINT. HOUSE - DAY"), QStringLiteral("Ada"), march7, english),
        std::nullopt);
    EXPECT_EQ(ScreenplayExtraCommands::titlePage(QString(), QStringLiteral("Ada"), march7, english),
        ProposedChange::replacing({0, 0}, title, ScreenplayExtraCommands::titleSelection));
    const QString script = QStringLiteral("\n\nINT. HOUSE - DAY\n");
    const auto page = ScreenplayExtraCommands::titlePage(script, QStringLiteral("Ada"), march7, english);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->applied(script), title + QStringLiteral("\nINT. HOUSE - DAY\n"));
    EXPECT_EQ(Screenplay::parse(page->applied(script)).elements.front().kind, Screenplay::Element::Kind::titleKey);
}
