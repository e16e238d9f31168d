#include "EditorTestSupport.h"
#include "corpus/MarkdownCorpus.h"
#include "editor/find/VisibleText.h"
#include "editor/find/VisibleTextFinderClient.h"
#include "editor/view/MarkdownTextView.h"
#include "support/StandaloneEngine.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bw {
namespace {

constexpr QChar object(0xFFFC);

// Styled with the caret in a last paragraph of its own, so the markup of the text is hidden.
VisibleText styledVisibleText(test::TestStyler& styler, const QString& text)
{
    const QString withTail = text + QStringLiteral("\n\ntail");
    return VisibleText(test::styledEngine(styler, withTail, withTail.size())->hiddenMarkdown());
}

TEST(VisibleText, HiddenMarkersMapBackToTheSource)
{
    test::TestStyler styler;
    const VisibleText visible = styledVisibleText(styler, QStringLiteral("**bold** text"));
    ASSERT_TRUE(visible.string.startsWith(QStringLiteral("bold text")));
    const auto bold = visible.matches(QStringLiteral("BOLD"), Qt::CaseInsensitive);
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_EQ(visible.source(bold[0]), (TextRange{2, 4}));
    EXPECT_TRUE(visible.matches(QStringLiteral("BOLD"), Qt::CaseSensitive).empty());
    const auto phrase = visible.matches(QStringLiteral("bold text"), Qt::CaseSensitive);
    ASSERT_EQ(phrase.size(), 1u);
    EXPECT_EQ(visible.source(phrase[0]), (TextRange{2, 11}));
}

TEST(VisibleText, Maps)
{
    // "a $x^2$ b" with the formula drawn as one object, and "**bold** x" with its markers hidden.
    const VisibleText formula(QStringLiteral("a $x^2$ b"), {}, {{2, 5}});
    const VisibleText hidden(QStringLiteral("**bold** x"), {{0, 2}, {6, 2}}, {});
    const VisibleText empty(QString(), {}, {});
    EXPECT_EQ(formula.string, QStringLiteral("a ") + object + QStringLiteral(" b"));
    struct Case {
        const char* name;
        const VisibleText& text;
        bool toSource;
        TextRange from;
        TextRange expected;
    } cases[]{
        {"selecting the object selects the whole formula", formula, true, {2, 1}, {2, 5}},
        {"a range ending on the object takes all of it", formula, true, {0, 3}, {0, 7}},
        {"part of a formula leaves the object out", formula, false, {0, 4}, {0, 2}},
        {"a range inside a formula is empty after it", formula, false, {3, 2}, {3, 0}},
        {"the whole formula gives the object", formula, false, {2, 5}, {2, 1}},
        {"inside opening markers: empty at the next unit", hidden, false, {0, 2}, {0, 0}},
        {"inside closing markers: empty at the next unit", hidden, false, {6, 2}, {4, 0}},
        {"a displayed range over markers takes them in", hidden, true, {3, 3}, {5, 5}},
        {"a displayed end past the text stops at its end", hidden, true, {4, 9}, {8, 2}},
        {"a displayed location past the text", hidden, true, {20, 0}, {10, 0}},
        {"empty text to source", empty, true, {3, 4}, {0, 0}},
        {"empty text to visible", empty, false, {3, 4}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.toSource ? c.text.source(c.from) : c.text.visible(c.from), c.expected) << c.name;
}

TEST(VisibleText, ObjectsAreNeverMatchedInto)
{
    const VisibleText text(QStringLiteral("x $x$ x"), {}, {{2, 3}});
    const auto matches = text.matches(QStringLiteral("x"), Qt::CaseSensitive);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(text.source(matches[1]), (TextRange{6, 1}));
    EXPECT_TRUE(text.matches(QString(object), Qt::CaseSensitive).empty());
    EXPECT_TRUE(text.matches(QStringLiteral(" ") + object, Qt::CaseSensitive).empty());
}

TEST(VisibleText, OverlappingSpansAreConsumedOnce)
{
    struct Case {
        const char* name;
        std::vector<TextRange> runs;
        std::vector<TextRange> atoms;
        QString string;
        std::vector<qint32> starts;
        std::vector<qint32> ends;
    } cases[]{
        {"an atom reaching past a run starts where the run ends", {{0, 4}}, {{2, 4}}, QString(object) + "gh", {4, 6, 7},
            {6, 7, 8}},
        {"an atom inside a run is gone", {{0, 6}}, {{2, 2}}, "gh", {6, 7}, {7, 8}},
        {"a run and an atom at one place: the run first", {{2, 2}}, {{2, 3}}, "ab" + QString(object) + "fgh",
            {0, 1, 4, 5, 6, 7}, {1, 2, 5, 6, 7, 8}},
        {"spans past the text's end are cut", {{6, 9}}, {}, "abcdef", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const VisibleText text(QStringLiteral("abcdefgh"), c.runs, c.atoms);
        EXPECT_EQ(text.string, c.string) << c.name;
        ASSERT_EQ(text.string.size(), qsizetype(c.starts.size())) << c.name;
        for (qsizetype k = 0; k < text.string.size(); ++k) {
            EXPECT_EQ(text.start(k), c.starts[size_t(k)]) << c.name << " at " << k;
            EXPECT_EQ(text.end(k), c.ends[size_t(k)]) << c.name << " at " << k;
        }
    }
}

TEST(VisibleText, WithoutAMapTheRawTextIsSearched)
{
    test::StandaloneEngine standalone;
    MarkdownTextView view(standalone.engine);
    view.replaceAllText(QStringLiteral("**bold** text"));
    VisibleTextFinderClient client(&view);
    EXPECT_EQ(client.visibleText().string, QStringLiteral("**bold** text"));
    view.setSelectedRange({2, 4});
    EXPECT_EQ(client.firstSelectedRange(), (TextRange{2, 4}));
}

// What the source range stands for, read from the source with the hidden runs left out.
QString shownSource(const HiddenMarkdown& map, TextRange range)
{
    QString shown;
    for (qsizetype i = range.location; i < range.max(); ++i) {
        const bool hidden = std::any_of(map.runs.begin(), map.runs.end(), [&](TextRange run) { return run.contains(i); });
        if (!hidden)
            shown += map.text[i];
    }
    return shown;
}

void checkProperties(const HiddenMarkdown& map, const QString& name)
{
    const VisibleText visible(map);
    const qsizetype n = visible.string.size();
    for (qsizetype k = 1; k < n; ++k) {
        ASSERT_LT(visible.start(k - 1), visible.start(k)) << name.toStdString() << " at " << k;
        ASSERT_LE(visible.end(k - 1), visible.end(k)) << name.toStdString() << " at " << k;
    }
    const qsizetype step = std::max<qsizetype>(1, n / 400);
    for (qsizetype k = 0; k < n; k += step) {
        for (const qsizetype length : {1, 2, 9, 60}) {
            const TextRange displayed = TextRange{k, length}.clampedTo(n);
            const TextRange source = visible.source(displayed);
            ASSERT_EQ(visible.visible(source), displayed) << name.toStdString() << " at " << k << "+" << length;
            const QString shown = visible.string.mid(displayed.location, displayed.length);
            if (!shown.contains(object)) {
                ASSERT_EQ(shownSource(map, source), shown) << name.toStdString() << " at " << k << "+" << length;
            }
        }
    }
}

TEST(VisibleText, PropertiesOverFixturesAndCorpus)
{
    test::TestStyler styler;
    const QDir fixtures(test::fixturePath(QStringLiteral("styling")));
    const QStringList names = fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(fixtures.filePath(name + QStringLiteral("/input.md")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const qsizetype caret : {qsizetype(0), text.size()})
            checkProperties(test::styledEngine(styler, text, caret)->hiddenMarkdown(), name);
    }
    const QString corpus = MarkdownCorpus::generated(60'000);
    checkProperties(test::styledEngine(styler, corpus, 0)->hiddenMarkdown(), QStringLiteral("corpus"));
}

} // namespace
} // namespace bw
