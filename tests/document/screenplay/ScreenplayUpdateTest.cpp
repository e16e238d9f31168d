/*
 * Checks that updating a parsed document after an edit gives the same screenplay as parsing the
 * new text from scratch. One test applies long chains of random edits to random scripts and
 * compares the line index as well, while the other types at the end of a boneyard that is never
 * closed. In both, the text is edited first and the document is then told what changed.
 */
#include "document/markdown/MarkdownDocument.h"
#include "document/screenplay/Screenplay.h"
#include "support/LineStarts.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace bw {
namespace {

QString randomScript(QRandomGenerator& random)
{
    const QStringList lines{QStringLiteral("INT. KITCHEN - NIGHT"), QStringLiteral("EXT. GARDEN - DAY #12#"),
        QStringLiteral("Rain on the *window*."), QStringLiteral("MARY"), QStringLiteral("BOB ^"),
        QStringLiteral("(quietly)"), QStringLiteral("Where were you?"), QStringLiteral("CUT TO:"),
        QStringLiteral("> THE END <"), QStringLiteral(".FLASHBACK"), QStringLiteral("[[note]]"),
        QStringLiteral("# Act"), QStringLiteral("= synopsis"), QStringLiteral("==="), QStringLiteral("~la la"),
        QStringLiteral("  "), QStringLiteral("@McCOY"), QStringLiteral("!SHOUTED ACTION"), QStringLiteral("/* cut */"),
        QStringLiteral("/* cut"), QStringLiteral("till here */"), QString()};
    QString text = random.bounded(3) == 0 ? QStringLiteral("Title: T\nAuthor: A\n\n") : QString();
    const int count = random.bounded(20, 60);
    for (int i = 0; i < count; ++i)
        text += lines.at(random.bounded(lines.size())) + QStringLiteral("\n");
    return text;
}

// Edits anywhere in random scripts, boneyards among their lines: the updated screenplay equals a
// whole parse of the new text.
TEST(ScreenplayUpdate, EqualsAWholeParseAfterEveryEdit)
{
    const QStringList snippets{QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("A"), QStringLiteral("a"),
        QStringLiteral("INT. "), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("TO:"), QStringLiteral("  "),
        QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("Title: "), QStringLiteral("#"),
        QStringLiteral("^"), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("\r\n"), QStringLiteral("~"),
        QStringLiteral("["), QStringLiteral("[["), QStringLiteral("]]")};
    for (quint32 seed = 1; seed <= 30; ++seed) {
        // A fixed seed makes a failure repeatable from the seed and step in its message.
        QRandomGenerator random(seed);
        QString text = randomScript(random);
        MarkdownDocument document(text, true);
        for (int step = 0; step < 80; ++step) {
            // The added 1 lets an edit fall at the very end of the text.
            const qsizetype at = random.bounded(text.size() + 1);
            // About one step in three removes up to 19 units, cut to what is left after the
            // position. A removal or insertion may split a CR LF or a boneyard mark. Some steps
            // neither remove nor insert, so an empty change is tried too.
            const qsizetype removed = random.bounded(3) == 0 ? std::min<qsizetype>(random.bounded(1, 20), text.size() - at) : 0;
            const QString inserted = random.bounded(4) == 0 ? QString() : snippets.at(random.bounded(snippets.size()));
            text.replace(at, removed, inserted);
            // The change gives the inserted range as it lies in the new text, then the number of
            // units removed. Each update builds on the one before, so a mistake left by one step
            // can surface in a later one.
            document = document.updated(text, TextChange{{at, inserted.size()}, removed, 0, true});
            const Screenplay expected = Screenplay::parse(text);
            // The first difference ends the test, because later steps would start from a document
            // that is already wrong.
            ASSERT_EQ(*document.screenplay(), expected) << "seed " << seed << ", step " << step;
            ASSERT_EQ(test::lineStarts(document.lineIndex()), test::lineStarts(LineIndex(text))) << "seed " << seed;
        }
    }
}

// A boneyard left open runs to the end of the text, so typing at the very end writes into it.
TEST(ScreenplayUpdate, TypingAtTheEndOfAnOpenBoneyardGrowsIt)
{
    const QString script = QStringLiteral("INT. ROOM - DAY\n\nBOB\nWhere were you?\n\n/* cut\n\nMARY\nNowhere.");
    // The second text ends in a newline, so typing there begins on an empty last line and not at
    // the end of "Nowhere."
    for (const QString& text : {script, script + QStringLiteral("\n")}) {
        for (const QString& typed :
            {QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("\n\nINT. HALL - NIGHT")}) {
            const QString after = text + typed;
            const MarkdownDocument updated
                = MarkdownDocument(text, true).updated(after, TextChange{{text.size(), typed.size()}, 0, 0, true});
            EXPECT_EQ(*updated.screenplay(), Screenplay::parse(after)) << typed.toStdString();
            // Calling back() on an empty list is undefined, so this has to stop the test first.
            ASSERT_FALSE(updated.screenplay()->boneyards.empty());
            EXPECT_EQ(updated.screenplay()->boneyards.back().max(), after.size()) << typed.toStdString();
        }
    }
}

} // namespace
} // namespace bw
