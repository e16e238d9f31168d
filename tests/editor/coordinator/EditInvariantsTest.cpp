/*
 * Runs the editing commands on 1500 random texts and selections and reports each broken invariant
 * with the command, the text and the selection. The texts are strung together from bits of markup,
 * so they are mostly malformed, which is where offsets tend to go wrong.
 */
#include "support/EditInvariants.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using namespace bw;

namespace {

// Openers and closers are separate pieces, so pairs end up unclosed, crossed or nested. Neighbours
// can also merge: "\r" before "\n" makes one line break, and two "~" make a strikethrough marker.
const QStringList pieces{u"**"_qs, u"*"_qs, u"_"_qs, u"~"_qs, u"~~"_qs, u"=="_qs, u"🔴"_qs, u"🟢"_qs, u"`"_qs,
    u"```"_qs, u"\n"_qs, u"\n\n"_qs, u"\r\n"_qs, u"- "_qs, u"1. "_qs, u"9223372036854775807. "_qs, u"> "_qs,
    u"# "_qs, u"- [ ] "_qs, u"[🙂]"_qs, u"|"_qs, u"|---|"_qs, u"{=="_qs, u"==}"_qs, u"{>>"_qs, u"<<}"_qs,
    u"[w](a)"_qs, u"![](p)"_qs, u"$$"_qs, u"𝟏. "_qs, u"e\u0301"_qs, u"🇫🇷"_qs, u" "_qs, u"\t"_qs, u"word"_qs,
    u"INT. HOUSE"_qs, u"MARY"_qs, u"Title: x"_qs, u"/*"_qs, u"*/"_qs, u"[["_qs, u"]]"_qs, u"==="_qs, u"@"_qs,
    u"(beat)"_qs, u"= "_qs, u"."_qs, u"\r"_qs};

QString generatedText(QRandomGenerator& random)
{
    QString text;
    // The upper bound is exclusive, so a text has 1 to 23 pieces and is not empty.
    const int count = random.bounded(1, 24);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

} // namespace

TEST(EditInvariants, HoldForGeneratedTextsAndSelections)
{
    // A fixed seed gives the same texts on each run, so that a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 1500; ++round) {
        const QString text = generatedText(random);
        // The added 1 lets the selection start at the very end. Offsets count UTF-16 units, so a
        // selection may also begin or end inside an emoji.
        const qsizetype start = random.bounded(int(text.size()) + 1);
        // About a third of the rounds use a plain caret. The rest take a length that stays within
        // the text.
        const qsizetype length = random.bounded(3) == 0 ? 0 : random.bounded(int(text.size() - start) + 1);
        test::checkEveryCommand(text, {start, length}, [&](const char* command, const char* fault) {
            ADD_FAILURE() << command << ": " << fault << " in \"" << text.toStdString() << "\" at " << start << "+"
                          << length;
        });
    }
}
