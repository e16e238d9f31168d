/*
 * Compares complete results of ExportPreparation::prepare with files kept beside their inputs. A
 * case is a folder holding input.md and one expected file per target; dump flattens the Markdown,
 * notes, formulas and comments into one text, so a single comparison covers them together. With
 * BW_UPDATE_FIXTURES set, the same loop writes those files instead of comparing them.
 */
#include "export/ExportPreparation.h"

#include "support/QtPrinting.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The prepared Markdown, then what was lifted out of it, one item a line.
QString dump(const PreparedExport& prepared)
{
    // This layout is part of the expected files: changing it means writing them all anew.
    QString text = prepared.markdown + u"\n=== notes\n"_qs;
    for (const PreparedExport::Note& note : prepared.notes)
        text += QString::number(note.number) + u": "_qs + note.text + u'\n';
    text += u"=== formulas\n"_qs;
    for (const auto& [number, formula] : prepared.formulas)
        text += QString::number(number) + (formula.display ? u" display: "_qs : u" inline: "_qs) + formula.latex
            + u'\n';
    text += u"=== comments\n"_qs;
    for (const PreparedExport::Comment& comment : prepared.comments)
        text += QString::number(comment.id) + u": "_qs + comment.comment.author.value_or(QString()) + u" | "_qs
            + comment.comment.text + u'\n';
    return text;
}

// A file that cannot be opened reads as empty. A missing expected file therefore fails the
// comparison, and a missing input is caught by the assertion on it.
QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const std::pair<ExportTarget, const char*> targets[]{{ExportTarget::html, "html.md"},
    {ExportTarget::pasteableHTML, "pasteableHTML.md"}, {ExportTarget::plainText, "plainText.md"},
    {ExportTarget::word, "word.md"}};

class PrepareFixture : public testing::TestWithParam<const char*> {};

// BW_UPDATE_FIXTURES=1 writes the expected files anew, for review before they are committed.
TEST_P(PrepareFixture, MatchesTheExpectedFilePerTarget)
{
    const QDir folder(test::fixturePath(u"export/prepare/"_qs + QString::fromLatin1(GetParam())));
    const QString input = read(folder.filePath(u"input.md"_qs));
    ASSERT_FALSE(input.isEmpty());
    for (const auto& [target, name] : targets) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        const QString actual = dump(ExportPreparation::prepare(input, target));
        // Only the presence of the variable counts, so a value of 0 updates too. Such a run
        // compares nothing.
        if (qEnvironmentVariableIsSet("BW_UPDATE_FIXTURES")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(actual.toUtf8());
            continue;
        }
        EXPECT_EQ(actual, read(path)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepareFixture, testing::Values("mixed", "code-and-near-misses"),
    [](const testing::TestParamInfo<const char*>& info) {
        // Test names may not contain hyphens: "code-and-near-misses" becomes "codeandnearmisses".
        return QString::fromLatin1(info.param).remove(u'-').toStdString();
    });

} // namespace
} // namespace bw
