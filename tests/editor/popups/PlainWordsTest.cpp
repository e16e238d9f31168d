/*
 * Runs PlainWords::of over hostile documents to see that each listed word survives and no
 * character forbidden in XML does, then asks FootnoteHits::note for footnotes nested tens of
 * thousands of levels deep.
 */
#include "editor/popups/PlainWords.h"

#include "corpus/HostileDocuments.h"
#include "document/markdown/CodeRangeCollector.h"
#include "editor/popups/FootnoteHits.h"
#include "export/XmlCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

// Bubbles show short pieces, but a note received by mail may be anything.
TEST(PlainWordsTest, HostileDocumentsKeepEveryWordAndNoControlCharacter)
{
    for (const HostileDocuments::Document& document : HostileDocuments::all(0.1)) {
        SCOPED_TRACE(document.name.toStdString());
        const QString words = PlainWords::of(document.text);
        for (const QString& word : document.words)
            EXPECT_TRUE(words.contains(word)) << word.toStdString();
        EXPECT_TRUE(
            std::none_of(words.begin(), words.end(), [](QChar c) { return XmlCharacters::isForbidden(c.unicode()); }));
    }
}

TEST(PlainWordsTest, NoteNestedThousandsDeepShowsItsWords)
{
    // List and quote markers need no closing text, so their second string stays empty; emphasis
    // needs as many asterisks after the word as before it.
    const std::pair<QString, QString> nestings[]{{QStringLiteral("- ").repeated(50'000), {}},
        {QString(50'000, u'>'), {}}, {QString(20'000, u'*'), QString(20'000, u'*')}};
    for (const auto& [open, close] : nestings) {
        const QString text = QStringLiteral("Text[^a].\n\n[^a]: ") + open + QStringLiteral("innermost") + close + u'\n';
        const QString note = FootnoteHits::note(QStringLiteral("a"), text, CodeRangeCollector::codeRanges(text));
        // Only the end is compared, whatever is left of the nesting before it. On failure the last
        // 200 characters are printed, as the note could be 100,000 characters long.
        EXPECT_TRUE(note.endsWith(QStringLiteral("innermost"))) << note.right(200).toStdString();
    }
}

} // namespace
} // namespace bw
