/*
 * Holds an updated MarkdownDocument to a full parse of the same text, and checks which nodes an
 * update keeps. A typical test builds a document, has updatedTo work out the one change between
 * two texts and update across it, then compares strings describing blocks, nodes and definitions
 * with those of a document parsed afresh. Keeping is judged by the address of a block's markup:
 * the same pointer before and after means the block was not parsed again. Further down,
 * EditGenerator draws random texts and edits from a seed, and each updated document becomes the
 * base of the next edit.
 */
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/TextRunEdit.h"
#include "text/TextDifference.h"

#include "support/BlockDescriptions.h"
#include "support/RealLookingDocuments.h"

#include <gtest/gtest.h>

#include <array>

#include <QRandomGenerator>
#include <QStringList>

#include <span>
#include <string>
#include <vector>

using namespace bw;

namespace {

// The document of another text, updated across the one place where the texts differ.
MarkdownDocument updatedTo(const MarkdownDocument& document, const QString& newText)
{
    // The change is worked out from the texts alone, so a test states just the two texts. Where
    // they differ in several places, the single change has to span them all.
    return document.updated(newText, TextDifference::changeBetween(document.text(), newText));
}

// Gives each block as kind location+length, such as "heading 17+6" for a heading of six characters
// that starts at 17.
std::vector<std::string> describeBlocks(const MarkdownDocument& document)
{
    return test::describeBlocks(document.blockRanges());
}

std::vector<std::string> describeNodes(const MarkdownDocument& document)
{
    // Nodes give their place by line, so the line index goes along with the blocks.
    return test::describeNodes(document.lineIndex(), document.blockRanges());
}

// Each definition as "label destination title location+length".
std::vector<std::string> describeDefinitions(const MarkdownDocument& document)
{
    std::vector<std::string> out;
    // The range is part of the string, so a definition that kept its destination but was left at
    // its old place after an edit above it shows up as a difference. The three strings go in by
    // one call, which keeps a "%2" inside a label from being replaced by the destination.
    for (const LinkDefinition& definition : document.definitions())
        out.push_back(QStringLiteral("%1 %2 %3 %4+%5")
                          .arg(definition.label, definition.destination, definition.title)
                          .arg(definition.range.location)
                          .arg(definition.range.length)
                          .toStdString());
    return out;
}

// The update equals a full parse of its text in every field.
void expectSameAsFullParse(const MarkdownDocument& updated, const std::string& context)
{
    // Parses the text the update reports, not the one the caller meant, so a wrong text would go
    // unnoticed here. A caller that must know the text is right has to assert it first, as the
    // random edits do.
    const MarkdownDocument full(updated.text());
    EXPECT_EQ(describeBlocks(updated), describeBlocks(full)) << context;
    EXPECT_EQ(describeNodes(updated), describeNodes(full)) << context;
    EXPECT_EQ(describeDefinitions(updated), describeDefinitions(full)) << context;
    const auto& blocks = full.blockRanges();
    // Counted from the top-level blocks, so a heading inside a quote or a list item adds nothing.
    // Both documents are held to this number, the one parsed afresh and the one carried through
    // the update.
    const auto headings = size_t(std::count_if(
        blocks.begin(), blocks.end(), [](const BlockRange& block) { return block.kind == BlockKind::heading; }));
    EXPECT_EQ(full.headingCount(), headings) << context;
    EXPECT_EQ(updated.headingCount(), headings) << context;
}

// Plain pointers, meant only to be compared with each other. Keep both documents alive while
// comparing: once a node is freed, a new one may get its address and look like a node that was
// kept.
std::vector<const MarkdownNode*> markups(const MarkdownDocument& document)
{
    std::vector<const MarkdownNode*> out;
    for (const BlockRange& block : document.blockRanges())
        out.push_back(block.markup.get());
    return out;
}

// A key typed or deleted at an offset from the last place of a marker in a long block, and whether
// it only moves the block's nodes.
struct TextRunKey {
    const char* name;
    // Looked up from the end of the text, so where the words are repeated the last place is the
    // one edited. It should hold enough of its surroundings to name one place.
    const char* marker;
    // Counted in UTF-16 units from the marker's start. In "line here\n" offset 9 is right before
    // the line break, so a letter typed there goes at the line's end, while offset 8 with one
    // removed deletes the last "e".
    qsizetype offset;
    qsizetype removing;
    const char* typed;
    // The value expected of editedTextRunOnly; false means that the block went through the parser
    // again.
    bool movesNodes;
};

// Each key moves the nodes or is parsed again as it says, and either way the update equals a full
// parse.
void expectTextRunKeys(const MarkdownDocument& document, const QString& text, std::span<const TextRunKey> keys)
{
    for (const TextRunKey& key : keys) {
        const qsizetype found = text.lastIndexOf(QString::fromUtf8(key.marker));
        // A marker that is not in the text ends this helper at once, so the keys after it in the
        // list are not tried.
        ASSERT_GE(found, 0) << key.name;
        const qsizetype at = found + key.offset;
        // Each key edits a copy of the same text and starts from the same document, so keys do not
        // build on one another and their order does not matter. The text has to be the one the
        // document was parsed from.
        const MarkdownDocument edited
            = updatedTo(document, QString(text).replace(at, key.removing, QString::fromUtf8(key.typed)));
        EXPECT_EQ(edited.editedTextRunOnly(), key.movesNodes) << key.name;
        expectSameAsFullParse(edited, key.name);
    }
}

} // namespace

TEST(MarkdownDocument, ParsesTopLevelBlocks)
{
    const MarkdownDocument document(
        QStringLiteral("---\ntitle: x\n---\n# Head\n\npara *x*\n\n- a\n- b\n\n> q\n\n"
                       "```\ncode\n```\n\n***\n\n<div>\nhi\n</div>\n\n| a |\n|---|\n| b |\n"));
    // A range normally stops before the line break that ends the block: the front matter is 3 + 1
    // + 8 + 1 + 3 = 16, and the heading follows at 17. The list and the thematic break take theirs
    // in, which is why "- a\n- b" counts 8 and "***" counts 4.
    EXPECT_EQ(describeBlocks(document),
        (std::vector<std::string>{"frontMatter 0+16", "heading 17+6", "paragraph 25+8", "list 35+8", "blockquote 44+3",
            "codeBlock 49+12", "thematicBreak 63+4", "htmlBlock 68+15", "table 85+17"}));
    // Front matter has no node kind of its own. It is carried as a code block in the language yaml
    // whose literal keeps both fence lines.
    const BlockRange& frontMatter = document.blockRanges().front();
    EXPECT_EQ(frontMatter.markup->kind(), MarkdownNodeKind::codeBlock);
    EXPECT_EQ(frontMatter.markup->language(), u"yaml");
    EXPECT_EQ(frontMatter.markup->literal(), u"---\ntitle: x\n---");
    // The body was parsed from the line after the front matter.
    EXPECT_EQ(document.blockRanges()[1].lineOffset, 3);
    EXPECT_EQ(document.blockRanges()[1].markup->sourceRange()->start.line, 1);
    EXPECT_TRUE(document.definitions().empty());
    EXPECT_FALSE(document.screenplay());
    // The paragraph line a table takes in has no position of its own and makes no block.
    EXPECT_EQ(describeBlocks(MarkdownDocument(QStringLiteral("para\n| a |\n|---|\n"))),
        std::vector<std::string>{"table 0+16"});
}

TEST(MarkdownDocument, KnowsTheChangeItWasUpdatedByFromItsBaseOnly)
{
    const MarkdownDocument base(QStringLiteral("One\n\nTwo"));
    const TextChange change{{5, 3}, 1, 0, true};
    const MarkdownDocument edited = base.updated(QStringLiteral("One\n\nSix two"), change);
    // An update hands back the very change it was given. Asked about itself, a document answers
    // with an empty change, which is not the same as nullopt: that means the two are not one
    // update apart.
    EXPECT_EQ(edited.changeSince(base), change);
    EXPECT_EQ(base.changeSince(base), TextChange{});
    // Updated again, or parsed afresh from the same text: no longer one change from the base.
    const MarkdownDocument twice = edited.updated(QStringLiteral("One\n\nSix two."), TextChange{{12, 1}, 0, 0, true});
    EXPECT_EQ(twice.changeSince(base), std::nullopt);
    EXPECT_EQ(edited.changeSince(MarkdownDocument(base.text())), std::nullopt);
    // The tie goes one way: a base knows nothing of the documents updated from it.
    EXPECT_EQ(base.changeSince(edited), std::nullopt);
}

TEST(MarkdownDocument, EditInsideAParagraphReparsesOnlyItsRegion)
{
    // Forty paragraphs and no front matter, so "Paragraph 20" is block 20 and its number serves as
    // the index below.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Paragraph %1 with *some* words.\n\n").arg(i);
    const MarkdownDocument document(text);
    const qsizetype at = text.indexOf(QStringLiteral("Paragraph 20")) + 3;
    const MarkdownDocument edited = updatedTo(document, QString(text).insert(at, QLatin1Char('X')));
    const auto before = markups(document);
    const auto after = markups(edited);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // The region parsed again is the edited block with one neighbour on each side, 19 to 21;
        // outside it the nodes must be the same objects as before.
        if (i >= 19 && i <= 21)
            EXPECT_NE(after[i], before[i]) << i;
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }
    // A kept node does not mean a kept place: below the edit the block ranges still move on by the
    // one letter typed.
    EXPECT_EQ(edited.blockRanges()[30].utf16Range.location, document.blockRanges()[30].utf16Range.location + 1);
    EXPECT_EQ(describeBlocks(edited), describeBlocks(MarkdownDocument(edited.text())));
}

// A table no line after a blank one can join: typing in the paragraph after it leaves it as parsed,
// unless the edit takes the blank line between them.
TEST(MarkdownDocument, TypingAfterATableLeavesTheTableAlone)
{
    const QString text = QStringLiteral("# T\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter it.\n\nEnd.\n");
    const MarkdownDocument document(text);
    const qsizetype after = text.indexOf(QStringLiteral("After"));
    // Typed inside the paragraph, three letters in, so the blank line under the table stays whole.
    // Block 1 is the table, after the heading.
    const MarkdownDocument typed = updatedTo(document, QString(text).insert(after + 3, u'x'));
    EXPECT_EQ(markups(typed)[1], markups(document)[1]);
    expectSameAsFullParse(typed, "typed in the paragraph");

    // Takes the second of the two line breaks. "After it." then stands right below the last row
    // and can be read as one more row, so this time the table must be parsed again.
    const MarkdownDocument joined = updatedTo(document, QString(text).remove(after - 1, 1));
    expectSameAsFullParse(joined, "the blank line taken");
    EXPECT_EQ(joined.blockRanges()[1].kind, BlockKind::table);
}

TEST(MarkdownDocument, WhenTheUpdateParsesInFull)
{
    const QString body = QStringLiteral("a\n\nb\n\nc\n\nd\n");
    const struct {
        const char* name;
        QString oldText;
        QString newText;
        // Whether the first block is still the same node, which is the front matter's where the
        // text has some. It says nothing about the blocks below; those are held only to the
        // descriptions of a full parse.
        bool keepsFirstBlock;
    } cases[] = {
        {"edit further down keeps the front matter", QStringLiteral("---\nk: v\n---\n\n") + body,
            QStringLiteral("---\nk: v\n---\n\n") + body + QStringLiteral("e\n"), true},
        {"edit inside the front matter", QStringLiteral("---\nk: v\n---\n\n") + body,
            QStringLiteral("---\nk: w\n---\n\n") + body, false},
        {"a letter typed on the line after the front matter", QStringLiteral("---\nk: v\n---\n\n") + body,
            QStringLiteral("---\nk: v\n---\nx\n") + body, true},
        {"the closing line joined to the next", QStringLiteral("---\nk: v\n---\nx\n\n") + body,
            QStringLiteral("---\nk: v\n---x\n\n") + body, false},
        {"a letter typed inside the closing line's CR LF", QStringLiteral("---\r\nk: v\r\n---\r\n\r\n") + body,
            QStringLiteral("---\r\nk: v\r\n---\rx\n\r\n") + body, false},
        {"adding front matter", body, QStringLiteral("---\nk: v\n---\n") + body, false},
        {"removing front matter", QStringLiteral("---\nk: v\n---\n") + body, QStringLiteral("--\nk: v\n---\n") + body,
            false},
        {"only front matter", QStringLiteral("---\nk: v\n---\n\n\n"), QStringLiteral("---\nk: v\n---\n\n\nx"), false},
        // The region's parse cannot tell which of the two comes first.
        {"a label defined again", QStringLiteral("[r]: /1\n\n") + body,
            QStringLiteral("[r]: /1\n\n") + body + QStringLiteral("\n[R]: /2\n"), false},
        {"front matter closed below a definition", QStringLiteral("---\nk: v\n\n[d]: /x\n\nText.\n\nMore.\n"),
            QStringLiteral("---\nk: v\n\n[d]: /x\n\nText.\n---\n\nMore.\n"), false},
        {"from empty", QString(), body, false},
    };
    for (const auto& c : cases) {
        const MarkdownDocument document(c.oldText);
        const MarkdownDocument updated = updatedTo(document, c.newText);
        EXPECT_EQ(describeBlocks(updated), describeBlocks(MarkdownDocument(c.newText))) << c.name;
        EXPECT_EQ(describeNodes(updated), describeNodes(MarkdownDocument(c.newText))) << c.name;
        // With no block on one side there is nothing to compare, so the case that starts from an
        // empty text is checked by its descriptions alone.
        if (!document.blockRanges().empty() && !updated.blockRanges().empty()) {
            EXPECT_EQ(updated.blockRanges().front().markup == document.blockRanges().front().markup, c.keepsFirstBlock)
                << c.name;
        }
    }
    const MarkdownDocument withDefinition(body + QStringLiteral("\n[r]: http://x\n"));
    EXPECT_EQ(withDefinition.definitions().size(), 1u);
    // A footnote definition followed by words is no reference definition; one followed by an address is.
    EXPECT_TRUE(MarkdownDocument(QStringLiteral("[^1]: a note here\n")).definitions().empty());
    EXPECT_EQ(MarkdownDocument(QStringLiteral("[^1]: http://x\n")).definitions().size(), 1u);
    EXPECT_EQ(MarkdownDocument(QStringLiteral("[^1]: http://x \"t\"\n")).definitions().size(), 1u);
    // An update that changes nothing parses to the same blocks.
    const MarkdownDocument same = updatedTo(withDefinition, withDefinition.text());
    EXPECT_EQ(describeBlocks(same), describeBlocks(withDefinition));
    EXPECT_EQ(describeNodes(same), describeNodes(withDefinition));
    // Taking all the text away leaves no block, not an empty paragraph.
    EXPECT_TRUE(updatedTo(MarkdownDocument(body), QString()).blockRanges().empty());
}

// Editing the title or tags of a long document's front matter must not parse its body again.
TEST(MarkdownDocument, EditsInsideFrontMatterMoveTheBodyWithoutParsingIt)
{
    // The body has a reference and its definition, so the definition's range must move with the
    // front matter's length even though the blocks are not parsed again.
    const QString body = QStringLiteral("# Title\n\nSee [the source][s].\n\n- a\n- b\n\n[s]: http://x\n");
    const QString frontMatter = QStringLiteral("---\ntitle: Letters\ntags: [a]\n---\n\n");
    const struct {
        const char* name;
        QString newFrontMatter;
        // Whether the blocks after the first are as many as before and all keep their nodes.
        bool bodyKept;
    } cases[] = {
        {"a value typed", QStringLiteral("---\ntitle: Letters home\ntags: [a]\n---\n\n"), true},
        {"a line added", QStringLiteral("---\ntitle: Letters\nauthor: me\ntags: [a]\n---\n\n"), true},
        {"a line removed", QStringLiteral("---\ntitle: Letters\n---\n\n"), true},
        {"closed by dots", QStringLiteral("---\ntitle: Letters\ntags: [a]\n...\n\n"), true},
        {"a space after the closing line", QStringLiteral("---\ntitle: Letters\ntags: [a]\n--- \n\n"), true},
        {"a definition-like line typed", QStringLiteral("---\ntitle: Letters\n[t]: http://y\n---\n\n"), true},
        {"the opening line broken", QStringLiteral("--\ntitle: Letters\ntags: [a]\n---\n\n"), false},
        {"the closing line broken", QStringLiteral("---\ntitle: Letters\ntags: [a]\n--\n\n"), false},
        {"closed earlier", QStringLiteral("---\ntitle: Letters\n...\ntags: [a]\n---\n\n"), false},
    };
    for (const auto& c : cases) {
        // Each case starts from two front matters. The second holds a line that would be a
        // definition in the body, so the cases also show that such a line defines nothing inside
        // front matter, whether it is typed or taken out.
        for (const QString& before : {frontMatter, QStringLiteral("---\n[t]: http://y\n---\n\n")}) {
            const MarkdownDocument document(before + body);
            const MarkdownDocument updated = updatedTo(document, c.newFrontMatter + body);
            expectSameAsFullParse(updated, c.name);
            const auto kept = markups(document);
            const auto now = markups(updated);
            // The first block is the front matter, whose node may change, so the comparison starts
            // at the second. The sizes are compared first, which keeps std::equal from reading
            // past the shorter list.
            EXPECT_EQ(
                kept.size() == now.size() && std::equal(kept.begin() + 1, kept.end(), now.begin() + 1), c.bodyKept)
                << c.name;
        }
    }
}

// A writer's first key in a long document lands before its front matter; the body far below must
// not be parsed again for it, nor when the front matter comes back or closes elsewhere.
TEST(MarkdownDocument, FrontMatterComingOrGoingParsesOnlyTheTextsHead)
{
    // Sixty paragraphs leave plenty of blocks beyond those near the head that an update may have
    // to parse again.
    QString body;
    for (int i = 0; i < 60; ++i)
        body += QStringLiteral("Paragraph %1 with *some* words.\n\n").arg(i);
    const QString frontMatter = QStringLiteral("---\ntitle: Letters\ntags: [a]\n---\n\n");
    // Dropping one dash with mid(1), or one from the closing line, turns the front matter into
    // ordinary body text. In "closed earlier" the title line becomes "...", which ends the front
    // matter there and leaves the tags and the old closing line to the body.
    const struct {
        const char* name;
        QString oldText;
        QString newText;
    } cases[] = {
        {"a letter typed before the opening line", frontMatter + body, QStringLiteral("x") + frontMatter + body},
        {"the opening line broken", frontMatter + body, frontMatter.mid(1) + body},
        {"the closing line broken", frontMatter + body,
            QString(frontMatter).replace(QStringLiteral("\n---\n\n"), QStringLiteral("\n--\n\n")) + body},
        {"closed earlier", frontMatter + body,
            QString(frontMatter).replace(QStringLiteral("title: Letters"), QStringLiteral("...")) + body},
        {"front matter typed at the start", body, frontMatter + body},
        {"the opening line mended", frontMatter.mid(1) + body, frontMatter + body},
    };
    for (const auto& c : cases) {
        const MarkdownDocument document(c.oldText);
        const MarkdownDocument updated = updatedTo(document, c.newText);
        expectSameAsFullParse(updated, c.name);
        const auto before = markups(document);
        const auto after = markups(updated);
        ASSERT_GE(before.size(), 50u) << c.name;
        ASSERT_GE(after.size(), 50u) << c.name;
        // Counted from the end, because front matter that comes or goes changes the number of
        // blocks at the head and with it the indexes below. The two size checks above make sure
        // that there are 50 to step back over.
        EXPECT_TRUE(std::equal(before.end() - 50, before.end(), after.end() - 50)) << c.name;
    }
}

TEST(MarkdownDocument, EditsAmongReferenceDefinitionsParseTheirRegionAndTheReferencesOnly)
{
    // The middle paragraphs keep the references in the second block well away from the
    // definitions, so an edit of a definition reaches that block through its label and not as a
    // neighbour. "[^1]: Ibid." does define a label, since a single word can be a destination; the
    // same label followed by several words does not.
    const QString base = QStringLiteral("Opening words, far from every edit.\n\n"
                                        "Uses [the study][1], [Other] and [^1].\n\n"
                                        "Middle paragraph one.\n\n"
                                        "Middle paragraph two.\n\n"
                                        "Middle paragraph three.\n\n"
                                        "[1]: https://example.com/study \"Study\"\n[other]: /other\n\n"
                                        "[^1]: Ibid.\n\n"
                                        "Closing words.\n");
    // Starts from the base text each time and replaces each occurrence of the words, so they
    // should be found in one place only. A case that needs a second change chains another replace.
    const auto replaced = [&](const char* from, const char* to) {
        return QString(base).replace(QString::fromUtf8(from), QString::fromUtf8(to));
    };
    // Two of the cases that lose the first node: "[OTHER]" folds to the same label as "[other]"
    // and now stands before it, so it takes over as the first definition. And once the opening
    // fence is cut to two backquotes, the closing one opens a fence that runs to the end of the
    // text and swallows the definitions below.
    const struct {
        const char* name;
        QString oldText;
        QString newText;
        // Whether the first block, away from the edit and referring to nothing it changed, keeps its node.
        bool incremental;
    } cases[] = {
        {"typing in a paragraph", base, replaced("paragraph one", "paragraph xone"), true},
        {"a reference typed before its definition", base, replaced("paragraph one", "[1] and [OTHER]"), true},
        {"typing after the last definition", base, replaced("Closing words.", "Closing [other] words."), true},
        {"typing at the end behind the definitions", base + QStringLiteral("\n[1]: /late\n\n"),
            base + QStringLiteral("\n[1]: /late\n\nz"), true},
        {"a list typed right before trailing definitions", QStringLiteral("Opening.\n\nb\n\n[1]: /x\n"),
            QStringLiteral("Opening.\n\n- b\n\n[1]: /x\n"), false},
        // A label broken across lines still defines.
        {"a reference to a label defined across lines, edited",
            QStringLiteral("A.\n\nB.\n\nUses [multi line] here.\n\nMore.\n\n[multi\nline]: /m\n"),
            QStringLiteral("A.\n\nB.\n\nUses [multi line] there.\n\nMore.\n\n[multi\nline]: /m\n"), true},
        {"a letter typed into the label of a footnote in words", replaced("Ibid.", "See page two."),
            replaced("[^1]: Ibid.", "[x^1]: See page two."), true},
        {"a definition edited", base, replaced("example.com/study", "example.org"), true},
        {"a definition added", base, replaced("Middle paragraph two.", "[two]: /t"), true},
        {"a definition removed", base, replaced("[other]: /other\n", ""), true},
        {"a label that differs only in case, added before the first", base,
            replaced("Middle paragraph two.", "[OTHER]: /shadow"), false},
        // A definition cannot interrupt a paragraph: the line is the paragraph's.
        {"a paragraph line turned into a definition", base, replaced("Middle paragraph two.", "Middle\n[two]: /t"),
            true},
        {"a label across lines typed", base, replaced("Middle paragraph two.", "[Middle\ntwo]: /t"), true},
        {"a definition in a quote, edit elsewhere", replaced("Middle paragraph three.", "> [q]: /q"),
            replaced("Middle paragraph three.", "> [q]: /q").replace(QStringLiteral("one."), QStringLiteral("[q].")),
            true},
        {"\"[a]: x\" mid-line, edit elsewhere", replaced("Middle paragraph three.", "see [a]: x here"),
            replaced("Middle paragraph three.", "see [a]: x here")
                .replace(QStringLiteral("one."), QStringLiteral("1.")),
            true},
        {"\"[a]: x\" mid-line, edited", replaced("Middle paragraph two.", "see [a]: x here"),
            replaced("Middle paragraph two.", "see [a]: y here"), true},
        {"\"[a]: x\" in a fence, fence opened", replaced("Middle paragraph two.", "```\n[a]: x\n```"),
            replaced("Middle paragraph two.", "``\n[a]: x\n```"), false},
        {"\"[a]: x\" as a lazy line, quote marker removed", replaced("Middle paragraph two.", "> quote\n[a]: x"),
            replaced("Middle paragraph two.", "quote\n[a]: x"), true},
    };
    for (const auto& c : cases) {
        const MarkdownDocument document(c.oldText);
        const MarkdownDocument updated = updatedTo(document, c.newText);
        // Needed because the check that follows parses whatever text the update holds, so a wrong
        // text would be compared with itself.
        ASSERT_EQ(updated.text(), c.newText) << c.name;
        expectSameAsFullParse(updated, c.name);
        EXPECT_EQ(updated.blockRanges().front().markup == document.blockRanges().front().markup, c.incremental)
            << c.name;
    }
}

// Writing a definition's address in a long document parses the blocks that refer to its label
// again, with the definition's region, and keeps every other block's node.
TEST(MarkdownDocument, AnEditedDefinitionParsesTheBlocksReferringToItAgain)
{
    // The two references to label 1 are in blocks 0 and 2, written as [1] and [ 1 ], and the one
    // to "ü" is in block 3. The six plain paragraphs keep all of them out of the definitions' own
    // region, so a node lost up there was lost because of its label.
    const QString before = QStringLiteral("Uses [the study][1].\n\nPlain words.\n\n- Again [ 1 ] here.\n\n"
                                          "Other [Ü] words.\n\n")
        + QStringLiteral("More plain words.\n\n").repeated(6) + QStringLiteral("[1]: https://example.com/a\n[ü]: /u\n");
    const struct {
        const char* name;
        const char* from;
        const char* to;
        // One entry for each of the first four blocks. Changing "[1]:" to "[12]:" takes label 1
        // away, so blocks 0 and 2 lose their nodes, while "[Ü]:" folds to the same label as "[ü]:"
        // with the same address and costs none.
        std::vector<bool> kept;
    } cases[] = {
        {"a letter typed in the address", "/a\n", "/ab\n", {false, true, false, true}},
        {"a letter typed in the label", "[1]:", "[12]:", {false, true, false, true}},
        {"a label folded like another", "[ü]:", "[Ü]:", {true, true, true, true}},
        {"a label with an address made", "[ü]: /u", "[ü]: /v", {true, true, true, false}},
    };
    for (const auto& c : cases) {
        const QString after = QString(before).replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const MarkdownDocument document(before);
        const MarkdownDocument updated = updatedTo(document, after);
        expectSameAsFullParse(updated, c.name);
        const auto old = markups(document);
        const auto now = markups(updated);
        // With the counts equal, an index names the same block in both documents.
        ASSERT_EQ(now.size(), old.size()) << c.name;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(now[i] == old[i], c.kept[i]) << c.name << ", block " << i;
    }
}

// Lines joined by single line breaks make one long paragraph. Letters, spaces and the punctuation
// of prose typed or deleted between plain words move its nodes without a parse; beside a mark,
// inside a bracket, in a word that may become an entity or an address, or in a short paragraph,
// the paragraph is parsed again.
// Either way the update equals a full parse.
TEST(MarkdownDocument, KeysInALongParagraphMoveItsNodesOnlyWhenNothingCanReadThem)
{
    // Each line sets one trap: stars that open nothing, emphasis across a line break, a label one
    // letter short of a defined one, a near entity, near addresses, characters of several bytes,
    // two trailing spaces that make a hard break, and one that does not.
    const QStringList lines{QStringLiteral("Plain words run along the line here"),
        QStringLiteral("A lone * star and a star* there"), QStringLiteral("Some *emphasis that spans"),
        QStringLiteral("two lines* and **strong** words"), QStringLiteral("A label [rf] stands here"),
        QStringLiteral("An &ap; that is no entity"), QStringLiteral("Visit ww.example.com or htps://example.org"),
        QStringLiteral("Naïve café words and 😀 faces in them"), QStringLiteral("Trailing spaces break  "),
        QStringLiteral("One trailing space "), QStringLiteral("Ends with *stress*"),
        QStringLiteral("A broken [link](to some) page and a well-known — dash, said she.")};
    const QString paragraph = test::paragraphOfLines(lines, 5000);
    // The short paragraph in front is there for the key that is parsed again because its block is
    // not long enough, and the definition of [ref] at the end is what gives the label [rf] its
    // meaning as a trap.
    const QString text = QStringLiteral("# Title\n\nA short paragraph of plain words.\n\n") + paragraph
        + QStringLiteral("The last line\n\n[ref]: https://example.com/ref\n");
    const MarkdownDocument document(text);
    // Three false rows, traced: "e" at 2 in "[rf]" gives [ref], which is defined and becomes a
    // link; "m" at 2 in "&ap;" completes the entity for an ampersand; "t" at 1 in "htps:" gives
    // "https:". In each the words would turn into another kind of node, so moving the old ones is
    // not enough.
    const TextRunKey keys[] = {
        {"a letter inside a plain word", "words run", 2, 0, "x", true},
        {"a space between two letters", "words run", 2, 0, " ", true},
        {"a letter deleted", "words run", 2, 1, "", true},
        {"a space deleted", "run along", 3, 1, "", true},
        {"a letter inside strong emphasis", "strong**", 3, 0, "x", true},
        {"a letter beside a two-byte letter", "café", 3, 0, "x", true},
        {"a two-byte letter typed", "words run", 2, 0, "é", true},
        {"a two-byte letter deleted", "café", 3, 1, "", true},
        {"a letter on a line with a four-byte character", "faces", 2, 0, "x", true},
        {"a letter at a line's end", "line here\n", 9, 0, "x", true},
        {"a space at a line's end", "line here\n", 9, 0, " ", true},
        {"a letter deleted at a line's end", "line here\n", 8, 1, "", true},
        {"a letter after a line's trailing space", "space \n", 6, 0, "x", true},
        {"a line's trailing space deleted", "space \n", 5, 1, "", true},
        {"a letter at the paragraph's end", "last line\n", 9, 0, "x", true},
        {"a space at the paragraph's end", "last line\n", 9, 0, " ", true},
        {"a second trailing space, which makes a hard break", "space \n", 6, 0, " ", false},
        {"a letter after emphasis at a line's end", "*stress*\n", 8, 0, "x", false},
        {"a space after a full stop at a line's end", "said she.\n", 9, 0, " ", true},
        {"a letter after a comma", "dash, said", 5, 0, "x", true},
        {"a letter beside an em dash", "— dash", 1, 0, "x", true},
        {"a space deleted inside a link's broken address", "to some", 2, 1, "", false},
        {"a letter beside a hyphen", "well-known", 5, 0, "x", false},
        {"a full stop at a line's end", "line here\n", 9, 0, ".", true},
        {"a comma, a digit and an em dash", "words run", 5, 0, ", 7 —", true},
        {"the start of a web address typed", "ww.example", 0, 0, "www.", false},
        {"a no-break space", "words run", 5, 0, "\u00a0", false},
        {"a space deleted after a lone star", "* star", 1, 1, "", false},
        {"a letter making a defined label", "[rf]", 2, 0, "e", false},
        {"a letter making an entity", "&ap;", 2, 0, "m", false},
        {"a letter making a web address", "ww.example", 1, 0, "w", false},
        {"a letter making a scheme", "htps:", 1, 0, "t", false},
        {"a letter between the spaces of a hard break", "break  ", 6, 0, "x", false},
        {"a letter at a line's start", "Plain words", 0, 0, "x", false},
        {"a letter in a short paragraph", "short paragraph", 2, 0, "x", false},
    };
    expectTextRunKeys(document, text, keys);
}

// In a long list the same keys between an item's plain words move the list's nodes without a
// parse, in nested items, tasks, numbered items, continuation lines and an item's second
// paragraph too; at an item's first letter, in its marker, inside a quote or in a short list, the
// list is parsed again. Either way the update equals a full parse.
TEST(MarkdownDocument, KeysInALongListMoveItsNodesOnlyWhenNothingCanReadThem)
{
    // Two long lists are built side by side. The bulleted one mixes in tasks, nested items, a lazy
    // continuation line and a loose item with a second paragraph, all of which belong to the one
    // list.
    QString bullets;
    QString numbered;
    for (int item = 0; item < 150; ++item) {
        // Tasks fall on items 3, 28, 53 and so on, and nested items are added after 5, 15 and so
        // on up to 145. The keys below rely on this: 53 = 2 * 25 + 3 is a task, 75 has a nested
        // item, and 70 to 77 are plain. Change a step here and those markers go missing.
        bullets += item % 25 == 3 ? QStringLiteral("- [ ] task %1 to do soon\n").arg(item)
                                  : QStringLiteral("- plain item %1 with words here\n").arg(item);
        if (item % 10 == 5)
            bullets += QStringLiteral("  - nested item %1 in words\n").arg(item);
        if (item == 40)
            bullets += QStringLiteral(
                "- item with a lazy\ncontinuation line here\n- loose item\n\n  Second paragraph words\n");
        // The number is one more than the counter and appears twice, as marker and as last word,
        // so "words 80" names the item marked "80.".
        numbered += QStringLiteral("%1. numbered item words %1\n").arg(item + 1);
    }
    const QString text = QStringLiteral("# Outline\n\n- one short\n- two short\n\nThe long one:\n\n") + bullets
        + QStringLiteral("\nBetween the lists.\n\n") + numbered
        + QStringLiteral("\n> - quoted item words\n> - another quoted one\n");
    // Below this length the keys would be parsed again, as in the short list, and the rows that
    // expect moved nodes would fail for a reason that has nothing to do with the key.
    ASSERT_GT(bullets.size(), TextRunEdit::minimumLength);
    const MarkdownDocument document(text);
    // Offset 23 in "item 76 with words here\n" is the place before the line break, so the letter
    // goes at the item's end. An item's first letter is different: what is typed before it stands
    // right behind the marker, where it can change what the line begins with.
    const TextRunKey keys[] = {
        {"a letter inside an item's word", "item 70 with", 2, 0, "x", true},
        {"a space between two words", "item 70 with", 7, 0, " ", true},
        {"a letter deleted", "item 70 with", 2, 1, "", true},
        {"a letter in the last item", "item 149 with", 2, 0, "x", true},
        {"a letter at an item's end", "item 76 with words here\n", 23, 0, "x", true},
        {"a letter deleted at an item's end", "item 77 with words here\n", 22, 1, "", true},
        {"a letter in a nested item", "nested item 75", 3, 0, "x", true},
        {"a letter in a task", "task 53 to", 3, 0, "x", true},
        {"a letter in a numbered item", "numbered item words 80", 3, 0, "x", true},
        {"a letter on a continuation line", "continuation line", 3, 0, "x", true},
        {"a letter in an item's second paragraph", "Second paragraph", 3, 0, "x", true},
        {"a letter at an item's first letter", "plain item 71", 0, 0, "x", false},
        {"a letter after an item's first letter", "plain item 71", 1, 0, "x", true},
        {"a letter between the marker and the text", "- plain item 72", 1, 0, "x", false},
        {"a letter before the marker", "- plain item 73", 0, 0, "x", false},
        {"a star in an item", "item 74 with", 2, 0, "*", false},
        {"a letter in a short list", "one short", 1, 0, "x", false},
        {"a letter in a quoted item", "quoted item", 2, 0, "x", false},
    };
    expectTextRunKeys(document, text, keys);
}

// In a long table the same keys inside a cell's words move the table's nodes without a parse,
// in the header too; at a cell's edges, on a row that does not open with a pipe, at the end of a
// row without a closing pipe, in a cell the header has no column for, in a cell holding an escaped pipe, in the
// delimiter row, in a short table or as a key that can split or join cells, the table is parsed
// again. Either way the update equals a full parse.
TEST(MarkdownDocument, KeysInALongTableMoveItsNodesOnlyWhenNothingCanReadThem)
{
    // 150 regular rows of three cells, with four odd ones put in after row 40: one without an
    // opening pipe, one without a closing pipe, one with a fourth cell, and one whose cell holds
    // an escaped pipe.
    QString rows;
    for (int row = 0; row < 150; ++row) {
        rows += QStringLiteral("| name %1 here | town %1 | noted here |\n").arg(row);
        if (row == 40)
            rows += QStringLiteral("bare %1 row | bare town | bare note\n"
                                   "| open %1 row | open town | open note\n"
                                   "| extra cells | here | and | beyond words |\n"
                                   "| escaped a \\| b words | town | note |\n")
                        .arg(row);
    }
    const QString table = QStringLiteral("| Name words | Place | Note |\n|---|:-:|--:|\n") + rows;
    const QString text = QStringLiteral("# Data\n\n| Short | One |\n|---|---|\n| tiny words | x |\n\n") + table
        + QStringLiteral("\nAfter.\n");
    // The table must be longer than the limit, or the keys that should move nodes would be parsed
    // again merely because the table is short.
    ASSERT_GT(table.size(), TextRunEdit::minimumLength);
    const MarkdownDocument document(text);
    // "noted here" ends each regular row, so its marker runs on into the next row, "| name 71", to
    // settle on row 70. In "name 72 here" offset 0 is the cell's first letter and 12 its end; at
    // those edges a key borders on the cell's padding, and only keys between the two move the
    // nodes.
    const TextRunKey keys[] = {
        {"a letter inside a cell's word", "name 70 here", 2, 0, "x", true},
        {"a space between two words", "name 70 here", 7, 0, " ", true},
        {"a letter deleted", "name 70 here", 2, 1, "", true},
        {"a letter in the last cell of a row", "noted here |\n| name 71", 3, 0, "x", true},
        {"a letter in the header", "Name words", 2, 0, "x", true},
        {"a letter in the last row", "name 149 here", 2, 0, "x", true},
        {"a letter at a cell's first letter", "name 72 here", 0, 0, "x", false},
        {"a letter at a cell's end", "name 72 here", 12, 0, "x", false},
        {"a letter deleted at a cell's end", "name 72 here", 11, 1, "", false},
        {"a pipe in a cell", "name 73 here", 2, 0, "|", false},
        {"a backslash in a cell", "name 73 here", 2, 0, "\\", false},
        {"a backquote in a cell", "name 73 here", 2, 0, "`", false},
        {"a star in a cell", "name 73 here", 2, 0, "*", false},
        {"a letter on a row without an opening pipe", "bare 40 row", 2, 0, "x", false},
        {"a letter on a row without a closing pipe", "open 40 row", 2, 0, "x", true},
        {"a letter at the end of a row without a closing pipe", "open note\n", 9, 0, "x", false},
        {"a letter in a cell past the header's", "beyond words", 2, 0, "x", false},
        {"a letter in a cell holding an escaped pipe", "escaped a", 2, 0, "x", false},
        {"a dash in the delimiter row", "|---|:-:|", 2, 0, "-", false},
        {"a letter in a short table", "tiny words", 2, 0, "x", false},
    };
    expectTextRunKeys(document, text, keys);
}

TEST(MarkdownDocument, RegionIsWidenedPastContinuingBlocks)
{
    // Typing right after a list: the reparsed region must take the list in, or "  more" would not
    // join its item.
    const QString text = QStringLiteral("intro\n\n- a\n- b\n\nafter\n\nend\n");
    const MarkdownDocument document(text);
    // The marker "- " is two wide, so two spaces are just enough for "more" to go on in item b as
    // its second paragraph after the blank line.
    const QString newText = QString(text).replace(QStringLiteral("after"), QStringLiteral("  more"));
    const MarkdownDocument updated = updatedTo(document, newText);
    EXPECT_EQ(describeBlocks(updated), describeBlocks(MarkdownDocument(newText)));
    EXPECT_EQ(describeNodes(updated), describeNodes(MarkdownDocument(newText)));
    // The widening stops at the list: the edit is in block 2, the list is block 1, and block 0
    // keeps its node.
    EXPECT_EQ(updated.blockRanges().front().markup, document.blockRanges().front().markup);
}

TEST(MarkdownDocument, QuotesAndTablesEndTheRegionAtTheirBlankLine)
{
    // A blank line closes a quote or a table, so the region stops there; a list takes the block
    // after it in only when that block's first line may go on the list, which a table's cannot.
    const QString text = test::paragraphBeforeListAndTables();
    const MarkdownDocument document(text);
    // These places are found in the text before the edit; each case below applies to a fresh copy,
    // so they hold for all of them.
    const qsizetype paragraph = text.indexOf(QStringLiteral("You **on**"));
    const qsizetype paragraphEnd = text.indexOf(QStringLiteral("\n\n"), paragraph);
    const struct {
        const char* name;
        qsizetype at;
        qsizetype removing;
        QString typed;
        // The first block, in the text before, that keeps its node.
        const char* keptFrom;
    } cases[] = {
        {"typing at the paragraph's start", paragraph, 0, QStringLiteral("x"), "| Has"},
        {"typing mid-paragraph", text.indexOf(QStringLiteral("Here most")) + 4, 0, QStringLiteral("x"), "| Has"},
        {"typing at the paragraph's end", paragraphEnd, 0, QStringLiteral("x"), "| Has"},
        {"deleting at the paragraph's end", paragraphEnd - 1, 1, QString(), "| Has"},
        {"a new paragraph typed", paragraphEnd, 0, QStringLiteral("\n\nNew"), "### Years"},
        {"typing in the list", text.indexOf(QStringLiteral("old great")), 0, QStringLiteral("x"), "### Years"},
        {"typing in the first table", text.indexOf(QStringLiteral("| more")) + 2, 0, QStringLiteral("x"), "### Years"},
    };
    for (const auto& c : cases) {
        const QString newText = QString(text).replace(c.at, c.removing, c.typed);
        const MarkdownDocument updated = updatedTo(document, newText);
        // Comes before the check of the nodes, so a case says first whether the result is right
        // and then whether it was reached without parsing too much.
        expectSameAsFullParse(updated, c.name);
        // The blocks from there on, counted from the end, keep their nodes.
        const qsizetype kept = text.indexOf(QString::fromLatin1(c.keptFrom));
        const auto& was = document.blockRanges();
        const auto& is = updated.blockRanges();
        // Pairs the blocks from the end because an edit such as "\n\nNew" adds one in the middle
        // and moves the indexes after it. The walk ends at the first block that starts before the
        // named place in the old text.
        for (size_t back = 1; back <= was.size() && was[was.size() - back].utf16Range.location >= kept; ++back) {
            ASSERT_LE(back, is.size()) << c.name;
            EXPECT_EQ(is[is.size() - back].markup, was[was.size() - back].markup) << c.name << " " << back;
        }
    }

    // What follows a blank line after a quote, table or list, typed so that it might join it.
    const struct {
        const char* name;
        const char* before;
        const char* typed;
    } joining[] = {
        {"a quote line after a quote", "> q\n\nafter\n\nend\n", "> "},
        {"a table row after a table", "| a | b |\n| - | - |\n| 1 | 2 |\n\nafter\n\nend\n", "| "},
        {"a lazy line after a quote", "> q\n\nafter\n\nend\n", "   "},
        {"an item after a list", "- a\n- b\n\nafter\n\nend\n", "- "},
        {"another kind of item after a list", "- a\n- b\n\nafter\n\nend\n", "+ "},
        {"a numbered item after a numbered list", "1. a\n2. b\n\nafter\n\nend\n", "3. "},
        {"an indented line after a list", "1. a\n2. b\n\nafter\n\nend\n", "   "},
        {"a tab-indented line after a list", "- a\n- b\n\nafter\n\nend\n", "\t"},
        {"a table row after a list", "- a\n- b\n\nafter\n\nend\n", "| x |\n| - |\n"},
        {"indented code after indented code", "    a\n\nafter\n\nend\n", "    "},
        {"a fence open in a list item", "- ```\n  a\n\nafter\n\nend\n", "x"},
        {"a fence closed in a list item", "- ```\n  a\n\nx```after\n\nend\n", ""},
    };
    for (const auto& c : joining) {
        // A paragraph in front, so that the quote, table or list is not the first block of the
        // text.
        const QString before = QStringLiteral("intro\n\n") + QString::fromUtf8(c.before);
        const qsizetype at = before.indexOf(QStringLiteral("after"));
        const QString after = QString(before).insert(at, QString::fromUtf8(c.typed));
        expectSameAsFullParse(updatedTo(MarkdownDocument(before), after), c.name);
        // The way back matters as much: with the characters gone, the line has to leave the block
        // it had joined and stand as a paragraph again.
        expectSameAsFullParse(updatedTo(MarkdownDocument(after), before), std::string(c.name) + ", taken back");
    }
}

TEST(MarkdownDocument, AFenceLeftOpenInAListOrQuoteReachesTheLineThatClosesIt)
{
    // A fence still open at the end of a list item or quote is closed by the first line that
    // cannot go on its block, and the fence's range takes that line in, blank line or not.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"an edit above a list whose item opens a fence", "para\n\n- ```\n\nafter\n\nend\n",
            "parax\n\n- ```\n\nafter\n\nend\n"},
        // A changed definition parses the blocks using it again, each alone unless that is unsafe.
        {"a definition used in a list item that opens a fence",
            "[a]: /x\n\nmid\n\n- [a]\n  ```\n\nafter\n\nb\n\nc\n\nd\n",
            "[a]: /y\n\nmid\n\n- [a]\n  ```\n\nafter\n\nb\n\nc\n\nd\n"},
        {"a definition used in a quote that opens a fence", "[a]: /x\n\nmid\n\n> [a]\n> ```\nafter\n\nb\n\nc\n\nd\n",
            "[a]: /y\n\nmid\n\n> [a]\n> ```\nafter\n\nb\n\nc\n\nd\n"},
    };
    for (const auto& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        const QString after = QString::fromUtf8(c.after);
        // Run both ways, since a fence's reach can go wrong in either direction while the change
        // itself is a single character.
        expectSameAsFullParse(updatedTo(MarkdownDocument(before), after), c.name);
        expectSameAsFullParse(updatedTo(MarkdownDocument(after), before), std::string(c.name) + ", taken back");
    }

    // Keys in a long paragraph that closes the fence move its nodes only below its first line.
    const QString words = QStringLiteral("word ").repeated(1000);
    for (const char* opening : {"- ```\n\n", "> ```\n"}) {
        const QString text = QStringLiteral("intro\n\n") + QString::fromUtf8(opening) + QStringLiteral("First line\n")
            + words + QStringLiteral("\n\nend\n");
        const MarkdownDocument document(text);
        // The first line also lies in the range of the fence it closes, so a letter typed there
        // lengthens two blocks and the paragraph's nodes cannot simply be moved. From the second
        // line on the letter belongs to the paragraph alone.
        const qsizetype firstLine = text.indexOf(QStringLiteral("line"));
        const MarkdownDocument onFirstLine = updatedTo(document, QString(text).insert(firstLine, u'x'));
        EXPECT_FALSE(onFirstLine.editedTextRunOnly()) << opening;
        expectSameAsFullParse(onFirstLine, opening);
        const MarkdownDocument below = updatedTo(document, QString(text).insert(text.indexOf(words) + 2, u'x'));
        EXPECT_TRUE(below.editedTextRunOnly()) << opening;
        expectSameAsFullParse(below, opening);
    }
}

TEST(MarkdownDocument, ScreenplayHasNoBlocks)
{
    // The second argument makes it a screenplay: the text is read into elements, and no Markdown
    // blocks are made of it.
    const MarkdownDocument document(QStringLiteral("INT. HOUSE - DAY\n\nBOB\nHi.\n"), true);
    ASSERT_TRUE(document.screenplay());
    EXPECT_TRUE(document.blockRanges().empty());
    EXPECT_FALSE(document.screenplay()->elements.empty());
    // Nothing in the update says what kind of text it is, so the document has to carry that over
    // by itself. The added line would be a definition in Markdown, and here it must define
    // nothing.
    const MarkdownDocument updated = updatedTo(document, document.text() + QStringLiteral("\n[r]: http://x\n"));
    ASSERT_TRUE(updated.screenplay());
    EXPECT_TRUE(updated.blockRanges().empty());
    EXPECT_TRUE(updated.definitions().empty());
    EXPECT_EQ(updated.screenplay()->elements.size(), Screenplay::parse(updated.text()).elements.size());
}

namespace {

// Draws texts and edits from a seeded generator, so the same seed gives the same run and a failure
// can be repeated. The sequence depends on each draw before it: adding a block or a snippet, or
// moving a call to pick, changes everything a seed yields after that point.
class EditGenerator {
public:
    // With definitions, documents and edits also hold link reference definitions, references to
    // them and text that only looks like a definition.
    explicit EditGenerator(quint32 seed, bool withDefinitions = false, int leastBlocks = 6)
        : m_random(seed)
        , m_withDefinitions(withDefinitions)
        , m_leastBlocks(leastBlocks)
    {
    }

    QString document()
    {
        // One sample for each kind of block, some with a feature that reaches across lines: a lazy
        // line in a quote, blank lines inside a fence, a second paragraph in an item, a comment
        // over two lines.
        static const char* const blocks[] = {
            "# Heading one\n",
            "Setext title\n===\n",
            "A paragraph with *emphasis*, **strong** and `code`.\nIt goes on a second line with a [link](http://x).\n",
            "- item one\n- item two\n  continued\n- [ ] task\n",
            "1. first\n2. second\n\n   loose paragraph\n",
            "> quoted text\n> more quote\nlazy line\n",
            "```swift\nlet x = 1\n\nlet y = 2\n```\n",
            "    indented code\n    more\n",
            "| a | b |\n|---|:-:|\n| 1 | 2 |\n| ^ | |\n",
            "<div>\n<p>html</p>\n</div>\n",
            "<!-- comment\nspanning -->\n",
            "***\n",
            "Caf\u00e9 na\u00efve \u00fcber r\u00e9sum\u00e9 with an emoji \U0001F600 *here*.\n",
            "Trailing paragraph\\\nwith a hard break.\n",
        };
        // Real definitions stand next to text that defines nothing: one inside a fence, one in the
        // middle of a line, a footnote in several words, and one on a lazy line of a quote. [ref]
        // is defined twice in different case, so the order of the two matters.
        static const char* const definitionBlocks[] = {
            "[ref]: http://example.com/ref \"Ref title\"\n[Ref]: /second\n",
            "[^1]: Ibid.\n",
            "[^2]: A note of several words.\n",
            "> [quoted]: /q\n",
            "Uses [ref], [REF][], [quoted], [^1], [late] and [multi line].\n",
            "See [a]: x mid-line.\n",
            "```\n[fenced]: /f\n```\n",
            "> lazy quote\n[lazy]: /l\n",
            "[multi\nline]: /m\n",
            "[late]: /late\nand a paragraph after it\n",
            "- [listed]: /li\n",
        };
        QString text;
        // One text in four begins with front matter.
        if (pick(4) == 0)
            text += QStringLiteral("---\ntitle: Test\ntags: [a]\n---\n\n");
        // From m_leastBlocks to nine more: 6 to 15 by default, and 500 to 509 for the long
        // document.
        const int count = m_leastBlocks + pick(10);
        for (int i = 0; i < count; ++i) {
            // The draw for definitions is made only when they are wanted. When they are, about
            // half of the blocks come from the second list.
            text += QString::fromUtf8(m_withDefinitions && pick(2) == 0
                    ? definitionBlocks[pick(std::size(definitionBlocks))]
                    : blocks[pick(std::size(blocks))]);
            // Each sample ends in its own line break, so this adds one blank line, or two for one
            // block in five.
            text += pick(5) == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        }
        return text;
    }

    QString edit(const QString& text)
    {
        // Short pieces that can open, close, split or join blocks, next to plain letters that
        // should change little. Some end in a line break and some do not, so the same mark also
        // lands in front of text already there.
        static const char* const snippets[] = {
            "a",
            " ",
            "\n",
            "\n\n",
            "- ",
            "> ",
            "# ",
            "```",
            "```\n",
            "---\n",
            "---",
            "|",
            "| x |",
            "<div>",
            "**",
            "*",
            "`",
            "    ",
            "1. ",
            "===\n",
            "\\",
            "[x](y)",
            "\u00e9",
            "\U0001F600",
            "[r]: http://x\n",
        };
        static const char* const definitionSnippets[] = {
            "[ref]",
            "[REF]: /upper\n",
            "[^1]: Ibid.\n",
            "]:",
            "[multi\n",
            "\n\n[new]: /n\n\n",
            "> ",
            "\"t\"",
        };
        const auto snippet = [&] {
            return QString::fromUtf8(m_withDefinitions && pick(2) == 0
                    ? definitionSnippets[pick(std::size(definitionSnippets))]
                    : snippets[pick(std::size(snippets))]);
        };
        const qsizetype position = editPosition(text);
        QString result = text;
        // In equal shares an insertion, a removal of one to six characters, or one to three
        // characters replaced by a snippet. Removing near the end is harmless: QString stops at
        // the last character.
        switch (pick(3)) {
        case 0:
            result.insert(position, snippet());
            break;
        case 1:
            result.remove(position, 1 + pick(6));
            break;
        default:
            result.remove(position, 1 + pick(3));
            result.insert(position, snippet());
            break;
        }
        // One edit in forty also makes or breaks front matter at the start, which puts a second
        // change far from the first. The single change between the texts then spans from one to
        // the other.
        if (pick(40) == 0)
            result
                = result.startsWith(QLatin1String("---")) ? result.mid(3) : QStringLiteral("---\nk: v\n---\n") + result;
        // Keep surrogate pairs whole so that edits stay realistic.
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (result[i].isSurrogate()
                && !(result[i].isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate())) {
                // The second half of a pair that was accepted one step earlier, so it stays. What
                // gets past this test is a half without its partner, left by a removal or an
                // insertion that split a pair.
                if (result[i].isLowSurrogate() && i > 0 && result[i - 1].isHighSurrogate())
                    continue;
                // Stepping back makes the loop's own step land on the character that moved into
                // this place. At 0 the index becomes -1 and then 0 again, which works because
                // qsizetype is signed.
                result.remove(i--, 1);
            }
        }
        return result;
    }

private:
    // From 0 to bound - 1, so the bound should be above zero.
    int pick(int bound) { return int(m_random.bounded(bound)); }

    qsizetype editPosition(const QString& text)
    {
        // An empty text has one place only and leaves no range to draw from.
        if (text.isEmpty())
            return 0;
        // Half of the edits go anywhere and the other half to a blank line or a line's start, in
        // equal parts, because that is where blocks are opened, closed and joined.
        switch (pick(4)) {
        case 0: {
            // Next to a blank line.
            const qsizetype from = pick(int(text.size()));
            // Adding 0, 1 or 2 puts the edit before, between or after the two line breaks, never
            // past the end. If no blank line follows the place drawn, the end of the text is used.
            const qsizetype blank = text.indexOf(QStringLiteral("\n\n"), from);
            return blank < 0 ? text.size() : blank + pick(3);
        }
        case 1: {
            const qsizetype from = pick(int(text.size()));
            const qsizetype lineStart = text.indexOf(QLatin1Char('\n'), from);
            return lineStart < 0 ? text.size() : lineStart + 1;
        }
        default:
            // One more than the size, so that the end of the text can be drawn as well.
            return pick(int(text.size()) + 1);
        }
    }

    // Copied along with the generator, which the tests hand over by value; a copy goes on from the
    // same state.
    QRandomGenerator m_random;
    bool m_withDefinitions;
    int m_leastBlocks;
};

// Every other step the document lets go of its text first, as the engine's does before changing
// the string in place, and is updated from the characters the change replaced.
void expectEditsMatchAFullParse(EditGenerator generator)
{
    // A failure ends both loops, since each step builds on the document before it and later steps
    // would only repeat the damage. The same holds across seeds: HasFailure looks at the whole
    // test, so a failure under one seed skips the next.
    for (int round = 0; round < 60 && !testing::Test::HasFailure(); ++round) {
        MarkdownDocument document(generator.document());
        for (int step = 0; step < 60 && !testing::Test::HasFailure(); ++step) {
            const QString before = document.text();
            const QString after = generator.edit(before);
            if (step % 2 == 0) {
                document = updatedTo(document, after);
            } else {
                // Both are taken from the copy of the old text before the release. Afterwards the
                // document may no longer have its text, so it cannot look up the replaced
                // characters itself and needs them handed in.
                const TextChange change = TextDifference::changeBetween(before, after);
                const QString replaced = before.mid(change.range.location, change.oldLength);
                document.releaseText();
                document = document.updated(after, change, replaced);
            }
            // Asserted before the comparison, which parses the document's own text and so could
            // not tell that it is the wrong one.
            ASSERT_EQ(document.text(), after);
            expectSameAsFullParse(document, "before:\n" + before.toStdString() + "\nafter:\n" + after.toStdString());
        }
    }
}

} // namespace

TEST(MarkdownDocument, IncrementalUpdatesMatchAFullParse)
{
    for (const quint32 seed : {4242, 1041}) {
        // Adds the seed to a failure's message, which is what is needed to draw the same texts
        // again.
        SCOPED_TRACE(seed);
        expectEditsMatchAFullParse(EditGenerator(seed));
    }
}

TEST(MarkdownDocument, IncrementalUpdatesMatchAFullParseAmongReferenceDefinitions)
{
    for (const quint32 seed : {5151, 1019}) {
        SCOPED_TRACE(seed);
        expectEditsMatchAFullParse(EditGenerator(seed, true));
    }
}

// A long document's blocks are kept in pieces that updates share: edits inside and across the
// pieces, and stretches of hundreds of blocks cut out or put back at once, still give the blocks
// of a full parse.
TEST(MarkdownDocument, UpdatesOfALongDocumentMatchAFullParse)
{
    EditGenerator generator(6363, false, 500);
    // Separate from the generator's own numbers, so the large cuts below do not shift the edits it
    // draws.
    QRandomGenerator random(6363);
    for (int round = 0; round < 4 && !testing::Test::HasFailure(); ++round) {
        MarkdownDocument document(generator.document());
        for (int step = 0; step < 100 && !testing::Test::HasFailure(); ++step) {
            const QString before = document.text();
            QString after = generator.edit(before);
            // Every tenth step adds a large change to the small one: it cuts a stretch of up to a
            // third of the text, or copies one that begins in the first half and puts it back at a
            // line's start.
            if (step % 10 == 0) {
                // If no line break follows the place drawn, indexOf gives -1 and the stretch
                // begins at 0.
                const qsizetype lineStart = after.indexOf(u'\n', random.bounded(after.size())) + 1;
                const qsizetype length = random.bounded(after.size() / 3);
                if (random.bounded(2) == 0)
                    after.remove(lineStart, length);
                else
                    after.insert(lineStart, after.mid(random.bounded(after.size() / 2), length));
            }
            document = updatedTo(document, after);
            ASSERT_EQ(document.text(), after);
            expectSameAsFullParse(document, "step " + std::to_string(step));
        }
    }
}

TEST(MarkdownDocument, BlocksSplitByLoneCarriageReturnsAreNotParsedTwice)
{
    const QString before = QStringLiteral("\uFFFD\r\r\u0001\u0002\n\n\t]");
    const QString after = QStringLiteral("\uFFFD\r\r\u0001\u0002\n\n]\t]");
    const MarkdownDocument updated = updatedTo(MarkdownDocument(before), after);
    const MarkdownDocument full(after);
    // A block parsed twice would show up as one too many, so the counts are asserted before the
    // blocks are compared by index.
    ASSERT_EQ(updated.blockRanges().size(), full.blockRanges().size());
    for (size_t i = 0; i < full.blockRanges().size(); ++i) {
        EXPECT_EQ(updated.blockRanges()[i].utf16Range, full.blockRanges()[i].utf16Range) << i;
        EXPECT_EQ(updated.blockRanges()[i].kind, full.blockRanges()[i].kind) << i;
    }
}

TEST(MarkdownDocument, EditsBeforeBlankLinesOfCarriageReturnsMatchAFullParse)
{
    // The edit is at the very start, in front of blank lines, while a lone carriage return stands
    // among the line breaks before the last block.
    const struct {
        QString before;
        QString after;
    } cases[] = {
        {QStringLiteral("\n\n---\n\n\r\u0007"), QStringLiteral("\uFFFD\n\n---\n\n\r\u0007")},
    };
    for (const auto& c : cases) {
        const MarkdownDocument updated = updatedTo(MarkdownDocument(c.before), c.after);
        const MarkdownDocument full(c.after);
        EXPECT_EQ(describeBlocks(updated), describeBlocks(full)) << c.after.toStdString();
        EXPECT_EQ(describeNodes(updated), describeNodes(full)) << c.after.toStdString();
    }
}

TEST(MarkdownDocument, LinesJoiningDefinitionsRightAfterFrontMatterMatchAFullParse)
{
    // The definitions make no block, so the edited line is the body's first block; turned into
    // text, it joins their paragraph.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"a list item", "---\n---\n[r]:x\n- a\n", "---\n---\n[r]:x\na"},
        {"a fence", "---\n---\n[1]:.\n```\n", "---\n---\n[1]:.\n`"},
        {"a heading", "---\n---\n[1]:.\n#\n", "---\n---\n[1]:.\n:"},
        {"a quote", "---\n---\n[f]:d\n>\n", "---\n---\n[f]:d\n:"},
    };
    for (const auto& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        const QString after = QString::fromUtf8(c.after);
        expectSameAsFullParse(updatedTo(MarkdownDocument(before), after), c.name);
        // Taken back, the line has to leave the definitions' paragraph and become the body's first
        // block again.
        expectSameAsFullParse(updatedTo(MarkdownDocument(after), before), std::string(c.name) + ", taken back");
    }
}

TEST(MarkdownDocument, LetsGoOfItsTextOnlyWhenNothingElseHoldsIt)
{
    const QString text = QStringLiteral("One\n\nTwo *three*\n");
    MarkdownDocument document(text);
    const MarkdownDocument copy = document;
    // A copy of the document still reads the same text, so this release must leave it in place for
    // both.
    document.releaseText();
    EXPECT_EQ(document.text(), text);
    EXPECT_EQ(copy.text(), text);

    MarkdownDocument alone(text);
    const MarkdownDocument full(QStringLiteral("One\n\nTwo *thr!ee*\n"));
    // Here no other document holds the text, so it goes; the local string the document was made
    // from does not count as a holder.
    alone.releaseText();
    EXPECT_TRUE(alone.text().isEmpty());
    // The "!" goes in at 13, between "thr" and "ee", and replaces nothing, so the replaced
    // characters are an empty string.
    const MarkdownDocument updated = alone.updated(full.text(), TextChange{{13, 1}, 0, 0, true}, QString());
    EXPECT_EQ(updated.text(), full.text());
    EXPECT_EQ(describeBlocks(updated), describeBlocks(full));
    EXPECT_EQ(describeNodes(updated), describeNodes(full));
    // The old text can still be had whole after its release, since the new text, the change and
    // the replaced characters are together enough to give it back.
    EXPECT_EQ(updated.textBefore().whole(), text);
}
