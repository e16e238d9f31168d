#include "support/MarkedText.h"

#include "commands/LinkCommands.h"
#include "document/markdown/MarkdownParser.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownCommands;
using bw::test::MarkedText;

namespace {

const MarkdownNode* firstLink(const MarkdownNode& node)
{
    if (node.kind() == MarkdownNodeKind::link)
        return &node;
    for (const MarkdownNode& child : node.children()) {
        if (const MarkdownNode* link = firstLink(child))
            return link;
    }
    return nullptr;
}

} // namespace

TEST(TypedAddress, CleansWhatTheWriterTyped)
{
    const struct {
        const char16_t* typed;
        std::optional<QString> expected;
    } cases[] = {
        {u"  https://example.com \n", u"https://example.com"_qs},
        {u"https://http://a.org", u"http://a.org"_qs},
        {u"https://MAILTO:ann@b.org", u"MAILTO:ann@b.org"_qs},
        {u"https://", std::nullopt},
        {u"http://", std::nullopt},
        {u" \t", std::nullopt},
        {u"notes.md", u"notes.md"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedAddress(QString::fromUtf16(c.typed)), c.expected) << QString::fromUtf16(c.typed).toStdString();
}

TEST(SetLink, WritesOrRewritesTheLink)
{
    const struct {
        const char16_t* address;
        std::optional<QString> words;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {u"https://a.org", std::nullopt, u"see ⟦this⟧", u"see [this](https://a.org)‸"},
        {u"https://a.org", std::nullopt, u"see ⟦[note]⟧", u"see [[note]](https://a.org)‸"},
        {u"https://a.org", u"[note]"_qs, u"see ‸", u"see [\\[note\\]](https://a.org)‸"},
        {u"https://a.org", std::nullopt, u"‸", u"[https://a.org](https://a.org)‸"},
        {u"a b(c)>", u" w "_qs, u"‸", u"[w](<a b(c)%3E>)‸"},
        // An existing link keeps its words and title.
        {u"b.md", std::nullopt, u"x [wo‸rds](a.md \"T\") y", u"x [words](b.md \"T\")‸ y"},
        {u"b.md", u"new"_qs, u"[old](<a b>)‸", u"[new](b.md)‸"},
        // Pictures are no links.
        {u"b.md", std::nullopt, u"![a‸lt](p.png)", u"![a[b.md](b.md)‸lt](p.png)"},
    };
    for (const auto& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, setLink(QString::fromUtf16(c.address), c.words, before.text, before.selection)),
            QString::fromUtf16(c.after))
            << before.written().toStdString();
    }
    EXPECT_EQ(setLink(u"https://"_qs, std::nullopt, u"x"_qs, {0, 1}), std::nullopt);
}

TEST(SetLink, TheParserReadsBackTheDestinationWritten)
{
    const struct {
        const char16_t* address;
        const char16_t* destination;
    } cases[] = {
        {u"a<b c", u"a%3Cb c"},
        {u"x y\\", u"x y%5C"},
        {u"a\tb", u"a\tb"},
        {u"a\nb", u"a%0Ab"},
        {u"a\r\nb c", u"a%0D%0Ab c"},
        {u"C:\\dir", u"C:%5Cdir"},
        {u"a\u2028b", u"a%E2%80%A8b"},
        {u"(x)", u"(x)"},
    };
    for (const auto& c : cases) {
        const QString address = QString::fromUtf16(c.address);
        for (const auto& words : {std::optional<QString>(u"w"_qs), std::optional<QString>()}) {
            const auto change = setLink(address, words, QString(), {0, 0});
            ASSERT_TRUE(change);
            const QString text = change->applied(QString());
            const auto root = MarkdownParser::parse(text);
            const MarkdownNode* link = firstLink(*root);
            ASSERT_NE(link, nullptr) << text.toStdString();
            EXPECT_EQ(link->destination().toString(), QString::fromUtf16(c.destination)) << text.toStdString();
            const auto span = linkSpan(text, {1, 0});
            ASSERT_TRUE(span) << text.toStdString();
            EXPECT_EQ(span->address, QString::fromUtf16(c.destination)) << text.toStdString();
        }
    }
}

TEST(LinkSpan, FindsTheLinkHoldingTheSelection)
{
    const QString text = u"a [w \\] x](<p q> \"T\") b\n[next](n)"_qs;
    const auto span = linkSpan(text, {4, 2});
    ASSERT_TRUE(span);
    EXPECT_EQ(span->full, (TextRange{2, 19}));
    EXPECT_EQ(span->words, (TextRange{3, 6}));
    EXPECT_EQ(span->address, u"p q");
    EXPECT_EQ(span->title, u" \"T\"");
    EXPECT_EQ(linkSpan(text, {0, 3}), std::nullopt);
    EXPECT_EQ(linkSpan(text, {text.size(), 0})->address, u"n");
}
