#include "document/markdown/FrontMatter.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(FrontMatter, FindsTheOpeningBlock)
{
    const struct {
        const char* text;
        std::optional<TextRange> expected;
    } cases[] = {
        {"---", std::nullopt},
        {"--", std::nullopt},
        {"---\n...", TextRange{0, 7}},
        {"---\n...\nbody", TextRange{0, 7}},
        {"---\ntitle: x\n---\n\n# Body", TextRange{0, 16}},
        {"---  \na\n---\n", TextRange{0, 11}},
        // Spaces after the closing delimiter belong to it; its line break does not.
        {"---\na\n---  \r\nb", TextRange{0, 11}},
        {"---\r\na\r\n---\r\n", TextRange{0, 11}},
        // A carriage return alone ends a line too.
        {"---\ra\r---\rb", TextRange{0, 9}},
        {" ---\na\n---", std::nullopt},
        {"----\na\n---", std::nullopt},
        {"---x\na\n---", std::nullopt},
        // An indented delimiter does not close the block.
        {"---\na\n ---\n", std::nullopt},
        {"---\na: 1\nb: 2\n", std::nullopt},
        {"# ---\n---", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrontMatter::range(QString::fromLatin1(c.text)), c.expected) << c.text;
}
