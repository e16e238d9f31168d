/*
 * Runs ExportPreparation::prepare over generated documents of three sizes and checks two
 * properties for four targets: code survives unchanged, and the number of notes is right. The
 * expected count is worked out separately from the footnotes found in the text, so it does not
 * lean on prepare's own numbering.
 */
#include "export/ExportPreparation.h"

#include "corpus/MarkdownCorpus.h"
#include "document/Footnotes.h"
#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/FrontMatter.h"
#include "text/LineRule.h"

#include <gtest/gtest.h>

#include <set>

namespace bw {
namespace {

QString withoutFrontMatter(const QString& text)
{
    // Preparing drops the front matter, so code or notes in it would be missed wrongly. The cut
    // goes to the end of the block's last line, taking what trails the closing marker.
    const auto block = FrontMatter::range(text);
    return block ? text.mid(LineRule::lineBounds(text, {block->max(), 0}).end) : text;
}

// Distinct referenced labels, inline notes and labels defined but never referenced; what follows
// a definition marker on its line is that note's text.
size_t expectedNoteCount(const QString& text)
{
    using MarkdownExtensions::Footnote;
    const auto found = MarkdownExtensions::footnotes(text, {0, text.size()}, CodeRangeCollector::codeRanges(text));
    std::set<QString> referenced;
    std::set<QString> defined;
    size_t inlineNotes = 0;
    qsizetype definitionLineEnd = 0;
    for (const Footnote& footnote : found) {
        // Skips what stands inside a definition: in "[^a]: see [^b] and ^[c]" only a counts. This
        // relies on the footnotes coming in text order.
        if (footnote.full.location < definitionLineEnd)
            continue;
        const QString inner = text.mid(footnote.inner.location, footnote.inner.length);
        if (footnote.kind == Footnote::Kind::definition) {
            defined.insert(inner);
            definitionLineEnd = LineRule::lineBounds(text, footnote.full).end;
        } else if (footnote.kind == Footnote::Kind::reference) {
            referenced.insert(inner);
        } else {
            ++inlineNotes;
        }
    }
    // A label defined twice is in the set once and so adds one note. For "x[^b] y[^a] z[^b]" with
    // both defined, the sum is 2 + 0 + 0.
    size_t unreferenced = 0;
    for (const QString& label : defined)
        unreferenced += referenced.count(label) == 0;
    return referenced.size() + inlineNotes + unreferenced;
}

class PrepareGenerated : public testing::TestWithParam<qint64> {};

TEST_P(PrepareGenerated, KeepsCodeByteForByteAndLosesNoFootnote)
{
    const QString text = withoutFrontMatter(MarkdownCorpus::generated(GetParam()));
    const std::vector<TextRange> code = CodeRangeCollector::codeRanges(text);
    // Without code or notes in the text, the checks below would pass without testing anything.
    ASSERT_FALSE(code.empty());
    const size_t notes = expectedNoteCount(text);
    ASSERT_GT(notes, 0u);
    for (const ExportTarget target :
        {ExportTarget::html, ExportTarget::pasteableHTML, ExportTarget::plainText, ExportTarget::word}) {
        SCOPED_TRACE(int(target));
        const PreparedExport prepared = ExportPreparation::prepare(text, target);
        // Code in a definition leaves the Markdown together with its note, so both places are
        // searched.
        QString carried = prepared.markdown;
        for (const PreparedExport::Note& note : prepared.notes)
            carried += u'\n' + note.text;
        for (const TextRange range : code)
            EXPECT_TRUE(carried.contains(text.mid(range.location, range.length)))
                << text.mid(range.location, range.length).toStdString();
        EXPECT_EQ(prepared.notes.size(), notes);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrepareGenerated, testing::Values(3'000, 20'000, 120'000));

} // namespace
} // namespace bw
