/*
 * Builds a screenplay as a list of parts joined by blank lines: a title page, then scenes of a
 * heading and a few elements, until an estimated line count reaches the pages asked for. The
 * helpers draw from the random sequence of one CorpusProse, so the order of the draws is part of
 * the result. Adding, dropping or moving a draw changes the text after it.
 */
#include "corpus/FountainCorpus.h"

#include "corpus/CorpusProse.h"

#include <QStringList>

#include <array>

namespace bw::FountainCorpus {

namespace {

constexpr int linesPerPage = 55;
constexpr int linesPerElement = 4;

QString sceneHeading(CorpusProse& prose, int number)
{
    CorpusRandom& random = prose.random();
    // Each draw gets a statement of its own, since C++ leaves the order in which one call's
    // arguments are evaluated open. The view is copied before the temporary array goes away.
    const QStringView place = random.pick(std::array<QStringView, 3>{u"INT.", u"EXT.", u"INT./EXT."});
    const QString where = prose.words(2).toUpper();
    const QStringView time = random.pick(std::array<QStringView, 3>{u"DAY", u"NIGHT", u"LATER"});
    return QStringLiteral("%1 %2 - %3 #%4#").arg(place.toString(), where, time.toString(), QString::number(number));
}

QString dialogue(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    QString cue = random.pick(std::array<QStringView, 5>{u"MARY", u"JOHN", u"ELENA", u"DR. OKAFOR", u"SAM"}).toString();
    if (random.fraction() < 0.1)
        cue += QStringLiteral(" (V.O.)");
    // The caret for dual dialogue has to end the cue, so it follows any extension: "MARY (V.O.)
    // ^".
    if (random.fraction() < 0.03)
        cue += QStringLiteral(" ^");
    QString speech = prose.sentence();
    // Single newlines hold cue, parenthetical and speech together, as a blank line would end the
    // dialogue.
    if (random.fraction() < 0.3)
        speech = QStringLiteral("(%1)\n").arg(prose.words(2)) + speech;
    return cue + u'\n' + speech;
}

QString element(CorpusProse& prose)
{
    CorpusRandom& random = prose.random();
    const double r = random.fraction();
    // One draw is held against rising bounds, so the share of a kind is the gap to the bound
    // before it: dialogue gets 0.85 - 0.37, or 48 per cent.
    if (r < 0.35)
        return prose.paragraph();
    if (r < 0.36)
        return QStringLiteral("~") + prose.words(random.between(4, 9));
    if (r < 0.37)
        return QStringLiteral("> %1 <").arg(prose.words(2).toUpper());
    if (r < 0.85)
        return dialogue(prose);
    if (r < 0.90)
        return random.pick(std::array<QStringView, 3>{u"CUT TO:", u"> FADE OUT.", u"SMASH CUT TO:"}).toString();
    if (r < 0.94)
        return QStringLiteral("[[%1]]").arg(prose.words(5));
    if (r < 0.97)
        return QStringLiteral("= ") + prose.sentence();
    return QStringLiteral("/* %1 */").arg(prose.words(8));
}

} // namespace

QString generated(int pages, std::uint64_t seed)
{
    CorpusProse prose(seed);
    CorpusRandom& random = prose.random();
    QStringList parts{
        QStringLiteral("Title:\n    Benchmark Script\nCredit: Written by\nAuthor: Nobody\nDraft date: 1/1/2026\n")};
    int lines = 0;
    // Only elements count towards the target, and a scene once begun is finished: one page asks
    // for 55 lines, so 14 elements (56) or a few more.
    for (int scene = 1; lines < pages * linesPerPage; ++scene) {
        // Scenes 1, 13 and 25 open acts 1, 2 and 3, and make no draw for a page break.
        if (scene % 12 == 1)
            parts.append(QStringLiteral("# Act %1").arg(scene / 12 + 1));
        else if (random.fraction() < 0.04)
            parts.append(QStringLiteral("==="));
        parts.append(sceneHeading(prose, scene));
        const int elements = random.between(3, 9);
        for (int i = 0; i < elements; ++i) {
            parts.append(element(prose));
            lines += linesPerElement;
        }
    }
    return parts.join(QStringLiteral("\n\n")) + u'\n';
}

} // namespace bw::FountainCorpus
