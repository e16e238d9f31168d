#include "document/markdown/CodeRangeCollector.h"

#include "document/markdown/MarkdownParser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bw;

namespace {

struct CodeCase {
    const char16_t* text;
    std::vector<TextRange> expected;
};

} // namespace

TEST(CodeRangeCollector, FindsEveryCodeBlockAndSpanWithItsDelimiters)
{
    const CodeCase cases[] = {
        {u"plain *text*", {}},
        {u"a `b` c", {{2, 3}}},
        {u"a ``x ` y`` c", {{2, 9}}},
        {u"`one` and `two`", {{0, 5}, {10, 5}}},
        // A span across a line break, and one after a wide character.
        {u"a `b\nc` d", {{2, 5}}},
        {u"é🙂 `x`", {{4, 3}}},
        {u"```js\nlet a;\n```\nafter", {{0, 16}}},
        // An indented block starts after its first line's indentation.
        {u"text\n\n    indented\n    code\n\nmore", {{10, 18}}},
        // Code inside quotes, lists and emphasis is still found.
        {u"> `q`\n- *`l`*", {{2, 3}, {9, 3}}},
        // An unclosed fence runs to the end of the text.
        {u"```\ncode", {{0, 8}}},
        // A lone backtick is no code.
        {u"a ` b", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(CodeRangeCollector::codeRanges(text), c.expected) << text.toStdString();
    }
}

TEST(CodeRangeCollector, WalksATreeAlreadyParsed)
{
    const QString text = u"# `h`\n\n~~~\nx\n~~~\n"_qs;
    const auto root = MarkdownParser::parse(text);
    CodeRangeCollector collector{LineIndex(text), {}};
    collector.visit(*root);
    EXPECT_EQ(collector.ranges, (std::vector<TextRange>{{2, 3}, {7, 9}}));
}
