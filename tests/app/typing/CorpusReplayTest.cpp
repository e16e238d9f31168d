/*
 * Types generated Markdown and screenplays into an empty document, saves it, and compares the
 * file's bytes with the generated text. The seed is part of the file name, so a failure names the
 * text that caused it.
 */
#include "TypingRig.h"
#include "corpus/FountainCorpus.h"
#include "corpus/MarkdownCorpus.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The first blocks of a generated screenplay, up to about that many characters: a page is more
// than a test that types it key by key needs.
QString screenplayOpening(std::uint64_t seed, qsizetype characters)
{
    const QString screenplay = FountainCorpus::generated(1, seed);
    // The cut is the last blank line that starts at or before the limit; cut + 1 keeps the first
    // of its two newlines. Without such a line the whole screenplay is typed.
    const qsizetype cut = screenplay.lastIndexOf(QStringLiteral("\n\n"), characters);
    return cut > 0 ? screenplay.left(cut + 1) : screenplay;
}

class CorpusReplayTest : public ::testing::Test, public test::TypingRig {
protected:
    void writeOut(const QString& name, const QString& meant)
    {
        SCOPED_TRACE(name.toStdString());
        DocumentWindow* window = openFile(name, QString());
        ASSERT_NE(window, nullptr);
        window->editorView().textView().setFocus(Qt::MouseFocusReason);
        test::TypingWriter writer = writerFor(*window);
        if (const std::optional<QString> failure = writer.write(meant))
            ADD_FAILURE() << failure->toStdString();
        else
            EXPECT_TRUE(save(*window) == meant.toUtf8()) << "the saved file holds what the editor shows";
    }
};

TEST_F(CorpusReplayTest, GeneratedMarkdownTypedKeyByKeyComesBackWhole)
{
    for (const std::uint64_t seed : {MarkdownCorpus::defaultSeed, std::uint64_t(2), std::uint64_t(3)})
        writeOut(QStringLiteral("seed-%1.md").arg(seed), MarkdownCorpus::generated(900, seed));
}

TEST_F(CorpusReplayTest, GeneratedScreenplaysTypedKeyByKeyComeBackWhole)
{
    for (const std::uint64_t seed : {FountainCorpus::defaultSeed, std::uint64_t(2)})
        writeOut(QStringLiteral("seed-%1.fountain").arg(seed), screenplayOpening(seed, 700));
}

} // namespace
} // namespace bw
