#include "support/MarkedText.h"

#include "commands/InsertionCommands.h"
#include "document/markdown/MarkdownParser.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownCommands;
using bw::test::MarkedText;

namespace {

struct InsertCase {
    const char16_t* before;
    const char16_t* after;
};

template <typename Command> void expectEdits(Command command, std::initializer_list<InsertCase> cases)
{
    for (const InsertCase& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, command(before.text, before.selection)), QString::fromUtf16(c.after))
            << before.written().toStdString();
    }
}

// The code spans and blocks of a text with their literal contents.
QStringList codeContents(const MarkdownNode& node)
{
    QStringList found;
    if (node.kind() == MarkdownNodeKind::inlineCode || node.kind() == MarkdownNodeKind::codeBlock)
        found << node.literal().toString();
    for (const MarkdownNode& child : node.children())
        found << codeContents(child);
    return found;
}

} // namespace

TEST(Footnote, InsertsAReferenceAndADefinitionAtTheEnd)
{
    expectEdits(footnote, {
        {u"Some ⟦text⟧ here.", u"Some text[^1] here.\n\n[^1]: ‸\n"},
        {u"A‸b.\n\n[^1]: First.\n\n\n", u"A[^2]b.\n\n[^1]: First.\n[^2]: ‸\n"},
        {u"a‸  \n", u"a[^1]\n\n[^1]: ‸\n"},
        {u"‸", u"[^1]\n\n[^1]: ‸\n"},
        {u"x[^note] y[^7]‸", u"x[^note] y[^7][^8]\n\n[^8]: ‸\n"},
    });
}

TEST(Code, WrapsInlineOrFences)
{
    expectEdits(code, {
        {u"a ⟦x⟧ b", u"a `⟦x⟧` b"},
        {u"a `⟦x⟧` b", u"a ⟦x⟧ b"},
        {u"⟦a`b⟧", u"``⟦a`b⟧``"},
        {u"⟦`a``⟧", u"``` ⟦`a``⟧ ```"},
        {u"ab‸cd", u"ab\n```\n‸\n```\ncd"},
        {u"‸", u"```\n‸\n```\n"},
        {u"⟦one\ntwo⟧", u"```\n⟦one\ntwo⟧\n```\n"},
        {u"⟦```\nx⟧", u"````\n⟦```\nx⟧\n````\n"},
        {u"⟦  `````\nx⟧", u"``````\n⟦  `````\nx⟧\n``````\n"},
    });
}

TEST(Code, TheWrappedTextIsAllCode)
{
    for (const char16_t* selected : {u"a`b", u"`a", u"b`", u"x``y`z", u"```\nx", u"a\n```\nb"}) {
        const QString text = QString::fromUtf16(selected);
        const ProposedChange change = code(text, {0, text.size()});
        const QString after = change.applied(text);
        const QStringList contents = codeContents(*MarkdownParser::parse(after));
        ASSERT_EQ(contents.size(), 1) << after.toStdString();
        EXPECT_EQ(contents.front().trimmed(), text) << after.toStdString();
    }
}

TEST(PictureInsertion, ContinuesAListItemOrStandsAlone)
{
    const struct {
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {u"- it‸em", u"- item\n  ![](p.png)"},
        {u"  1. x‸\nnext", u"  1. x\n     ![](p.png)\nnext"},
        {u"- [ ] t‸ask", u"- [ ] task\n  ![](p.png)"},
        {u"text\n‸", u"text\n\n![](p.png)\n"},
        {u"one‸", u"one\n\n![](p.png)\n"},
        {u"- ‸", u"- \n\n![](p.png)\n"},
    };
    for (const auto& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        const TextReplacement insertion = pictureInsertion(u"p.png"_qs, before.text, before.selection);
        QString after = before.text;
        after.replace(insertion.range.location, insertion.range.length, insertion.replacement);
        EXPECT_EQ(after, QString::fromUtf16(c.after)) << before.written().toStdString();
    }
}
