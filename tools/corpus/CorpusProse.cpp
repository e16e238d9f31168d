/*
 * Turns a stream of seeded random draws into prose with Markdown-like markup. Single words are
 * joined into runs, runs become sentences that may take one inline construct, and sentences become
 * paragraphs; review threads are built from the same words plus signed entries. All of it draws
 * from the one generator in m_random, so each call shifts what later calls produce, and adding,
 * dropping or reordering a draw changes the text that follows for the same seed.
 */
#include "corpus/CorpusProse.h"

#include <QStringList>

namespace bw {

namespace {

// Reordering these entries changes which word a draw lands on, and with it the generated
// documents.
constexpr QStringView vocabulary[] = {
    u"the",
    u"of",
    u"and",
    u"to",
    u"in",
    u"a",
    u"is",
    u"that",
    u"for",
    u"it",
    u"as",
    u"was",
    u"with",
    u"be",
    u"by",
    u"on",
    u"not",
    u"he",
    u"this",
    u"are",
    u"or",
    u"his",
    u"from",
    u"at",
    u"which",
    u"but",
    u"have",
    u"an",
    u"they",
    u"you",
    u"were",
    u"her",
    u"she",
    u"there",
    u"been",
    u"one",
    u"all",
    u"we",
    u"their",
    u"has",
    u"would",
    u"when",
    u"who",
    u"will",
    u"more",
    u"if",
    u"no",
    u"out",
    u"so",
    u"said",
    u"what",
    u"up",
    u"its",
    u"about",
    u"than",
    u"into",
    u"them",
    u"can",
    u"only",
    u"other",
    u"new",
    u"some",
    u"could",
    u"time",
    u"these",
    u"two",
    u"may",
    u"then",
    u"do",
    u"first",
    u"any",
    u"my",
    u"now",
    u"such",
    u"like",
    u"our",
    u"over",
    u"man",
    u"me",
    u"even",
    u"most",
    u"made",
    u"after",
    u"also",
    u"did",
    u"many",
    u"before",
    u"must",
    u"through",
    u"back",
    u"years",
    u"where",
    u"much",
    u"your",
    u"way",
    u"well",
    u"down",
    u"should",
    u"because",
    u"each",
    u"just",
    u"those",
    u"people",
    u"how",
    u"too",
    u"little",
    u"state",
    u"good",
    u"very",
    u"make",
    u"world",
    u"still",
    u"own",
    u"see",
    u"men",
    u"work",
    u"long",
    u"get",
    u"here",
    u"between",
    u"both",
    u"life",
    u"being",
    u"under",
    u"never",
    u"day",
    u"same",
    u"another",
    u"know",
    u"while",
    u"last",
    u"might",
    u"us",
    u"great",
    u"old",
    u"year",
    u"off",
    u"come",
    u"since",
    u"against",
    u"go",
    u"came",
    u"right",
    u"used",
    u"take",
    u"three",
    u"café",
    u"naïve",
    u"résumé",
    u"über",
    u"straße",
    u"déjà",
    u"façade",
};

constexpr QStringView reviewers[] = {u"Mara", u"Jonas", u"Elena Ruiz", u"Sam"};

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Pads with a zero on the left, so 7 becomes "07".
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CorpusProse::word()
{
    return m_random.pick(vocabulary).toString();
}

QString CorpusProse::words(int count)
{
    // A count of zero or less gives an empty string and draws nothing.
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(word());
    return picked.join(u' ');
}

QString CorpusProse::title(int count)
{
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(capitalised(word()));
    return picked.join(u' ');
}

QString CorpusProse::sentence()
{
    // The words are drawn first, then the construct, then the capital is set. The full stop comes
    // last, directly after whatever construct was added at the end.
    return capitalised(withInlineConstruct(words(m_random.between(6, 18)))) + u'.';
}

QString CorpusProse::paragraph()
{
    QStringList sentences;
    // Drawn once ahead of the loop; in the loop condition it would be drawn anew on each pass.
    const int count = m_random.between(2, 6);
    for (int i = 0; i < count; ++i)
        sentences.append(sentence());
    return sentences.join(u' ');
}

QString CorpusProse::withInlineConstruct(QString sentence)
{
    // Keeps a plain word in front, so that sentence() capitalises a letter and not an asterisk. It
    // needs a space in the sentence: without one, indexOf gives -1 and the insertion would land at
    // 0. The six-word minimum provides it.
    const auto afterFirstWord = [&](const QString& inserted) {
        const qsizetype space = sentence.indexOf(u' ');
        return sentence.insert(space + 1, inserted + u' ');
    };
    // One draw picks the construct, and the limits below are cumulative, so they must stay in
    // rising order. Each branch gets the gap to the limit before it: 0.25 passes 0.12 and 0.22 and
    // gives a code span, which has a share of 0.06. From 0.465 up the sentence stays plain.
    const double r = m_random.fraction();
    if (r < 0.12)
        return afterFirstWord(QStringLiteral("**%1**").arg(words(m_random.between(1, 3))));
    if (r < 0.22)
        return afterFirstWord(QStringLiteral("*%1*").arg(words(m_random.between(1, 2))));
    if (r < 0.28)
        return sentence + QStringLiteral(" `%1()`").arg(word());
    if (r < 0.34) {
        // Drawn in its own statement so that it comes before the two words of the label in every
        // build.
        const QString address = word();
        return sentence + QStringLiteral(" [%1](https://example.org/%2)").arg(words(2), address);
    }
    // Writes the reference alone; no matching definition is added here, and numbers can repeat.
    if (r < 0.37)
        return sentence + QStringLiteral("[^%1]").arg(m_random.between(1, 40));
    if (r < 0.40)
        return sentence + QStringLiteral(" ==%1==").arg(words(2));
    if (r < 0.42)
        return sentence + QStringLiteral(" [[%1 Notes]]").arg(capitalised(word()));
    if (r < 0.44)
        return sentence + QStringLiteral(" $x_%1^2 + y$").arg(m_random.between(1, 9));
    if (r < 0.445)
        return sentence + QStringLiteral(" {>>%1<<}").arg(words(3));
    // This branch is taken for one sentence in two hundred, and the further draw gives two
    // comments in 40% of those.
    if (r < 0.45)
        return sentence + u' ' + signedComments(m_random.fraction() < 0.4 ? 2 : 1);
    if (r < 0.46)
        return sentence + QStringLiteral(" https://www.example.com/path");
    if (r < 0.465)
        return sentence + QStringLiteral("^[%1]").arg(words(4));
    return sentence;
}

QString CorpusProse::thread(int entries)
{
    // The comments are drawn before the highlighted words although they stand after them. Joining
    // both calls in one expression would leave their order to the compiler.
    const QString comments = signedComments(entries);
    return QStringLiteral("{==%1==}").arg(words(m_random.between(1, 3))) + comments;
}

QString CorpusProse::signedComments(int count)
{
    QString comments;
    for (int i = 0; i < count; ++i)
        comments += threadEntry();
    return comments;
}

QString CorpusProse::threadEntry()
{
    const QString reviewer = m_random.pick(reviewers).toString();
    const QString day = twoDigits(m_random.between(1, 28));
    // Drawn before the hour, in a statement of its own, because the operands of the + below have
    // no fixed order.
    const QString minutes = twoDigits(m_random.between(0, 59));
    const QString time = twoDigits(m_random.between(8, 19)) + u':' + minutes;
    // Carries its own leading space, so a stamp without an offset has no gap before the closing
    // bracket: "09:05 +0100" or just "09:05".
    const QString offset = m_random.fraction() < 0.5 ? QStringLiteral(" +0100") : QString();
    // By now all other parts are settled, so the words are the only draw among these arguments.
    return QStringLiteral("{>>%1 (2026-03-%2 %3%4): %5<<}")
        .arg(reviewer, day, time, offset, words(m_random.between(3, 8)));
}

} // namespace bw
