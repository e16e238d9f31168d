/*
 * Styles each fixture's Markdown under its options and compares a text dump of the outcome with
 * the stored one. For each folder the test reads the files into a Fixture, and styledDump
 * configures a new styler, runs it and returns the dump, also drawing the text to a PNG. In update
 * mode the dump replaces the stored file instead of being compared.
 */
#include "styling/StylingStores.h"
#include "support/StylingDump.h"
#include "support/StylingHarness.h"
#include "support/TestOutput.h"
#include "support/TextRendering.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Each folder of tests/fixtures/styling holds input.md, optionally "options" (one setting a
// line: "caret N", "limit LOCATION LENGTH", "showsMarkdown", "dimsUnfocusedBlocks",
// "blankLineScale X", "firstLineIndent X") and expected.txt, the dump of the result and the
// attributes. BW_UPDATE_GOLDEN=1 rewrites the expected files (review the diff before committing).
struct Fixture {
    QString name;
    QString input;
    QString options;
    QString expected;
};

// Gives an empty string if the file cannot be opened. A fixture without "options" therefore runs
// with the defaults, and one without expected.txt fails the comparison, since a dump is never
// empty.
QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString styledDump(const Fixture& fixture)
{
    // Declared before the styler, which is built with its context, so that it is destroyed after
    // it.
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    std::optional<qsizetype> caret;
    std::optional<TextRange> limit;
    // Empty lines are skipped. An unknown key fails the test, so that a misspelt option cannot
    // pass for a default.
    for (const QString& line : fixture.options.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString& key = words.at(0);
        if (key == u"caret")
            caret = words.at(1).toLongLong();
        else if (key == u"limit")
            limit = TextRange{words.at(1).toLongLong(), words.at(2).toLongLong()};
        else if (key == u"showsMarkdown")
            styler.showsMarkdown = true;
        else if (key == u"dimsUnfocusedBlocks")
            styler.dimsUnfocusedBlocks = true;
        else if (key == u"blankLineScale")
            styler.theme.blankLineScale = words.at(1).toDouble();
        else if (key == u"firstLineIndent")
            styler.theme.firstLineIndent = words.at(1).toDouble();
        else
            ADD_FAILURE() << fixture.name.toStdString() << ": unknown option " << line.toStdString();
    }
    const test::Styled styled = test::style(styler, fixture.input, caret, limit);
    EXPECT_FALSE(styler.typingCursor.has_value()) << fixture.name.toStdString();
    // The same fixture drawn, for a reviewer.
    test::writeTextPng(
        styled.storage, 500, QStringLiteral("styling-%1.png").arg(fixture.name), styled.result.glyphSubstitutions);
    return QStringLiteral("== result\n") + StylingDump::result(styled.result, fixture.input)
        + QStringLiteral("== attributes\n") + StylingDump::attributes(styled.storage, styler.theme);
}

TEST(MarkdownStyler, MatchesTheGoldenFixtures)
{
    const QDir root(test::fixturePath(QStringLiteral("styling")));
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Without this check a wrong path would give an empty list, and the test would pass without
    // comparing anything.
    ASSERT_FALSE(cases.isEmpty()) << root.path().toStdString();
    const bool update = qEnvironmentVariableIntValue("BW_UPDATE_GOLDEN") == 1;
    for (const QString& name : cases) {
        const QString folder = root.filePath(name);
        const Fixture fixture{name, read(folder + QStringLiteral("/input.md")),
            read(folder + QStringLiteral("/options")), read(folder + QStringLiteral("/expected.txt"))};
        const QString actual = styledDump(fixture);
        if (update) {
            QFile out(folder + QStringLiteral("/expected.txt"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(actual.toUtf8());
            // Skips the comparison, because fixture.expected still holds the old text read before
            // the file was rewritten.
            continue;
        }
        EXPECT_EQ(actual.toStdString(), fixture.expected.toStdString()) << "fixture " << name.toStdString();
    }
}

} // namespace
} // namespace bw
