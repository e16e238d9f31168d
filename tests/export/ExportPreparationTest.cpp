/*
 * Pins down what ExportPreparation::prepare makes of small pieces of Markdown for the four
 * targets. Table-driven cases compare the rewritten Markdown alone, with helpers spelling out the
 * longer markup; the tests at the end look at what is returned beside it: notes, formulas and
 * comments. Numbers tie the two together, as the Markdown keeps a numbered marker where content
 * was lifted out.
 */
#include "export/ExportPreparation.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The first reference to a note alone carries the id. The back link then has one target, and no id
// occurs twice on the page.
QString htmlReference(int n, bool first)
{
    const QString number = QString::number(n);
    return u"<sup class=\"footnote-ref\"><a href=\"#fn-"_qs + number + u'"'
        + (first ? u" id=\"fnref-"_qs + number + u'"' : QString()) + u'>' + number + u"</a></sup>"_qs;
}

// A note's number is its place in the list, so the texts must be passed in number order.
QString htmlNotes(const QStringList& texts)
{
    QStringList lines;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The span is where the reference jumps to, and the arrow leads back to the first
        // reference. U+FE0E asks for the arrow as text rather than as an emoji.
        lines.append(n + u". <span id=\"fn-"_qs + n + u"\"></span>"_qs + texts[i] + u" <a href=\"#fnref-"_qs + n
            + u"\" class=\"footnote-back\">\u21A9\uFE0E</a>"_qs);
    }
    // The empty lines matter: an HTML block ends at one, so the numbered list between the tags is
    // still read as Markdown.
    return u"\n\n<section class=\"footnotes\">\n\n<hr>\n\n"_qs + lines.join(u'\n') + u"\n\n</section>\n"_qs;
}

// Repeated references look the same here, and the element stays empty because the text travels in
// PreparedExport::notes.
QString wordReference(int n)
{
    return u"<sup data-footnote=\""_qs + QString::number(n) + u"\"></sup>"_qs;
}

// The number is the key under which PreparedExport::formulas holds the LaTeX.
QString formula(int n)
{
    return u"![formula](brellonwick-math:"_qs + QString::number(n) + u')';
}

struct Case {
    const char* name;
    ExportTarget target;
    QString input;
    QString markdown;
};

// GoogleTest finds this by its name and prints it for a failing case, in place of the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class Prepare : public testing::TestWithParam<Case> {};

TEST_P(Prepare, RewritesTheMarkdown)
{
    EXPECT_EQ(ExportPreparation::prepare(GetParam().input, GetParam().target).markdown, GetParam().markdown);
}

// Used as part of the test's name, so a case name must be unique within its group and free of
// spaces and hyphens.
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Notes are numbered by first reference and not by definition: b is 1 and a is 2. The spaces
// around Beta are there to be trimmed.
const QString footnotes = u"x[^b] y[^a] z[^b]\n\n[^a]: Alpha\n[^b]:  Beta  "_qs;
// Outside code these pieces would be rewritten, so getting the same text back shows that code
// spans and fences are left alone.
const QString codeWithSyntax = u"`[^a]` `$x$` `==h==`\n\n```\n[^a]: x\n![p](a.png)\ncaption\n$$\ny\n$$\n```"_qs;
// Single characters that also occur in markers, with a zero-width space among them, must pass
// unchanged.
const QString noMarkers = u"Plain *text*, a ^ b [c] (d) ! = $\u200B\n\n- [x] task\n\n> quote"_qs;
// Openers that are never closed, and dollars that stand before digits, are ordinary text.
const QString idleMarkers = u"$5 and $6, a == b, [^ x, ![ y, [[ z, ^[ w"_qs;

// Some rules behind these cases. Removed definitions leave their empty lines behind. A text line
// right below a picture becomes a caption, but a line that starts or marks a block, such as a
// heading, list item, quote, table or underline, stays as it is. A formula between double dollars
// counts as display only when it stands apart from other text. Highlight markers pair from the
// left, so in "==a==b==c==" the first two enclose a, the last two enclose c, and b stays plain. A
// leading coloured circle picks the colour and disappears.
INSTANTIATE_TEST_SUITE_P(Html, Prepare,
    testing::Values(
        Case{"Footnotes", ExportTarget::html, footnotes,
            u"x"_qs + htmlReference(1, true) + u" y"_qs + htmlReference(2, true) + u" z"_qs + htmlReference(1, false)
                + u"\n\n"_qs + htmlNotes({u"Beta"_qs, u"Alpha"_qs})},
        Case{"UndefinedLabel", ExportTarget::html, u"See [^gone]."_qs,
            u"See "_qs + htmlReference(1, true) + u'.' + htmlNotes({u"[^gone]"_qs})},
        Case{"UnreferencedDefinitionLast", ExportTarget::html, u"[^z]: Zed\n\na^[inline] b[^y]\n\n[^y]: Why"_qs,
            u"\na"_qs + htmlReference(1, true) + u" b"_qs + htmlReference(2, true) + u"\n\n"_qs
                + htmlNotes({u"inline"_qs, u"Why"_qs, u"Zed"_qs})},
        Case{"CodeUntouched", ExportTarget::html, codeWithSyntax, codeWithSyntax},
        Case{"FrontMatterOnly", ExportTarget::html, u"---\ntitle: x\n---"_qs, QString()},
        Case{"FrontMatterLineGoes", ExportTarget::html, u"---\ntitle: x\n...  \r\nBody"_qs, u"Body"_qs},
        Case{"HiddenCommentsAndThreads", ExportTarget::html,
            u"a %%hidden%% b\n{>>alone<<}\n{==kept==}{>>Ann: why?<<} c"_qs, u"a b\nkept c"_qs},
        Case{"Callout", ExportTarget::html, u"> [!note]\n> text"_qs,
            u"> <span data-callout=\"note\"></span>**Note**\n> text"_qs},
        Case{"WikiLink", ExportTarget::html, u"[[My Note]]"_qs, u"[My Note](My%20Note.md)"_qs},
        Case{"Caption", ExportTarget::html, u"![p](a.png)  \n  A caption  \nmore"_qs,
            u"![p](a.png)  \n\n<span data-caption></span>A caption\nmore"_qs},
        Case{"NoCaptionAfterEmptyLine", ExportTarget::html, u"![p](a.png)\n\nText"_qs, u"![p](a.png)\n\nText"_qs},
        Case{"NoCaptionBetweenPictures", ExportTarget::html, u"![p](a.png)\n![q](b.png)"_qs,
            u"![p](a.png)\n![q](b.png)"_qs},
        Case{"NoCaptionInFence", ExportTarget::html, u"```\n![p](a.png)\nText\n```"_qs,
            u"```\n![p](a.png)\nText\n```"_qs},
        Case{"HeadingStaysUnderPicture", ExportTarget::html, u"![p](a.png)\n# Next"_qs, u"![p](a.png)\n# Next"_qs},
        Case{"ListItemStaysUnderPicture", ExportTarget::html, u"![p](a.png)\n- item"_qs, u"![p](a.png)\n- item"_qs},
        Case{"QuoteStaysUnderPicture", ExportTarget::html, u"![p](a.png)\n> quote"_qs, u"![p](a.png)\n> quote"_qs},
        Case{"SetextDashesStayUnderPicture", ExportTarget::html, u"![p](a.png)\n---"_qs, u"![p](a.png)\n---"_qs},
        Case{"SetextEqualsStayUnderPicture", ExportTarget::html, u"![p](a.png)\n==="_qs, u"![p](a.png)\n==="_qs},
        Case{"TableStaysUnderPicture", ExportTarget::html, u"![p](a.png)\n| a | b |\n|---|---|"_qs,
            u"![p](a.png)\n| a | b |\n|---|---|"_qs},
        Case{"HtmlBlockStaysUnderPicture", ExportTarget::html, u"![p](a.png)\n<div>x</div>"_qs,
            u"![p](a.png)\n<div>x</div>"_qs},
        Case{"DisplayFormula", ExportTarget::html, u"$$\nE=mc^2\n$$"_qs, formula(1)},
        Case{"DollarsBeforeDigits", ExportTarget::html, u"$5 and $6"_qs, u"$5 and $6"_qs},
        Case{"DisplayInsideParagraph", ExportTarget::html, u"a $x$ b $$y$$"_qs,
            u"a "_qs + formula(1) + u" b $$y$$"_qs},
        Case{"DisplayNumberedFirst", ExportTarget::html, u"Let $a$ be.\n\n$$\nb\n$$"_qs,
            u"Let "_qs + formula(2) + u" be.\n\n"_qs + formula(1)},
        Case{"HighlightsShareClosers", ExportTarget::html, u"==a==b==c=="_qs, u"<mark>a</mark>b<mark>c</mark>"_qs},
        Case{"EmptyHighlight", ExportTarget::html, u"===="_qs, u"===="_qs},
        Case{"HighlightAcrossLines", ExportTarget::html, u"==a\nb=="_qs, u"==a\nb=="_qs},
        Case{"RedHighlight", ExportTarget::html, u"==\U0001F534 red=="_qs,
            u"<mark style=\"background-color: #FFB8B8\"> red</mark>"_qs},
        Case{"RedHighlightWithSelector", ExportTarget::html, u"==\U0001F534\uFE0F red=="_qs,
            u"<mark style=\"background-color: #FFB8B8\"> red</mark>"_qs},
        Case{"YellowHighlight", ExportTarget::html, u"==\U0001F7E1 sun=="_qs, u"<mark> sun</mark>"_qs},
        Case{"NoMarkers", ExportTarget::html, noMarkers, noMarkers},
        Case{"IdleMarkers", ExportTarget::html, idleMarkers, idleMarkers}),
    caseName);

// For these inputs the result is the same as for html.
INSTANTIATE_TEST_SUITE_P(PasteableHtml, Prepare,
    testing::Values(Case{"Footnotes", ExportTarget::pasteableHTML, footnotes,
                        u"x"_qs + htmlReference(1, true) + u" y"_qs + htmlReference(2, true) + u" z"_qs
                            + htmlReference(1, false) + u"\n\n"_qs + htmlNotes({u"Beta"_qs, u"Alpha"_qs})},
        Case{"Caption", ExportTarget::pasteableHTML, u"![p](a.png)\nA caption"_qs,
            u"![p](a.png)\n\n<span data-caption></span>A caption"_qs},
        Case{"CodeUntouched", ExportTarget::pasteableHTML, codeWithSyntax, codeWithSyntax},
        Case{"NoMarkers", ExportTarget::pasteableHTML, noMarkers, noMarkers},
        Case{"IdleMarkers", ExportTarget::pasteableHTML, idleMarkers, idleMarkers}),
    caseName);

// Plain text has no anchors: references become bracketed numbers and the notes follow a rule as a
// list. Dollars outside code are escaped where they would form a formula, so they come out as
// written. A reference inside a definition stays in that note's text and gets no number of its
// own, so "[^b] and ^[c]" adds no second note.
INSTANTIATE_TEST_SUITE_P(PlainText, Prepare,
    testing::Values(
        Case{"Footnotes", ExportTarget::plainText, footnotes, u"x[1] y[2] z[1]\n\n\n\n---\n\n1. Beta\n2. Alpha\n"_qs},
        Case{"UndefinedLabel", ExportTarget::plainText, u"See [^gone]."_qs, u"See [1].\n\n---\n\n1. [^gone]\n"_qs},
        Case{"TwiceDefinedUnreferencedIsOneNote", ExportTarget::plainText, u"Text\n\n[^a]: First\n[^a]: Second"_qs,
            u"Text\n\n\n\n---\n\n1. Second\n"_qs},
        Case{"ReferenceInsideDefinitionStaysInItsNote", ExportTarget::plainText,
            u"x[^a]\n[^a]: see [^b] and ^[c]\nNext"_qs, u"x[1]\nNext\n\n---\n\n1. see [^b] and ^[c]\n"_qs},
        Case{"CaptionsKeptFormulasEscaped", ExportTarget::plainText, u"![p](a.png)\nA caption $x$\n\n$$\ny\n$$"_qs,
            u"![p](a.png)\nA caption \\$x\\$\n\n\\$\\$\ny\n\\$\\$"_qs},
        Case{"CalloutUntagged", ExportTarget::plainText, u"> [!WARNING] Careful"_qs, u"> **Careful**"_qs},
        Case{"Highlights", ExportTarget::plainText, u"==a=="_qs, u"<mark>a</mark>"_qs},
        Case{"CodeUntouched", ExportTarget::plainText, codeWithSyntax, codeWithSyntax},
        Case{"NoMarkers", ExportTarget::plainText, noMarkers, noMarkers},
        Case{"IdleMarkers", ExportTarget::plainText, idleMarkers, idleMarkers}),
    caseName);

// Notes are not appended here. Comment ids count from 0 in text order; two comments on the same
// words both open before them and both close after them, while a comment without words opens and
// closes at one point. A line that held nothing but a comment also loses its line break.
INSTANTIATE_TEST_SUITE_P(Word, Prepare,
    testing::Values(Case{"Footnotes", ExportTarget::word, footnotes,
                        u"x"_qs + wordReference(1) + u" y"_qs + wordReference(2) + u" z"_qs + wordReference(1)
                            + u"\n\n"_qs},
        Case{"CommentMarkersNest", ExportTarget::word,
            u"{==words==}{>>Ann: one<<}{>>Bob: two<<} and {>>three<<}"_qs,
            u"<span data-comment=\"0\"></span><span data-comment=\"1\"></span>words"
            "<span data-comment-end=\"0\"></span><span data-comment-end=\"1\"></span> and "
            "<span data-comment=\"2\"></span><span data-comment-end=\"2\"></span>"_qs},
        Case{"BareCommentLineGoes", ExportTarget::word, u"a\n{>>x<<}\nb"_qs,
            u"a\n<span data-comment=\"0\"></span><span data-comment-end=\"0\"></span>b"_qs},
        Case{"Caption", ExportTarget::word, u"![p](a.png)\nA caption"_qs,
            u"![p](a.png)\n\n<span data-caption></span>A caption"_qs},
        Case{"CodeUntouched", ExportTarget::word, codeWithSyntax, codeWithSyntax},
        Case{"NoMarkers", ExportTarget::word, noMarkers, noMarkers},
        Case{"IdleMarkers", ExportTarget::word, idleMarkers, idleMarkers}),
    caseName);

// Numbers follow the first references: x is 1, the inline note 2, none 3. The unused definition
// comes last as 4. Of the two texts for x the later one wins, and a label without a definition
// keeps its source as the text.
TEST(PrepareNotes, ComeInNumberOrderWithTheLastDefinitionsText)
{
    const PreparedExport prepared = ExportPreparation::prepare(
        u"a[^x] b^[inline] c[^x] d[^none]\n\n[^x]: old\n[^u]: unused\n[^x]: new"_qs, ExportTarget::html);
    const std::vector<PreparedExport::Note> expected{
        {1, u"new"_qs}, {2, u"inline"_qs}, {3, u"[^none]"_qs}, {4, u"unused"_qs}};
    EXPECT_EQ(prepared.notes, expected);
}

// The body is numbered before the notes, so z is formula 1 and y, inside the note, is formula 2.
// The numbers share one sequence and one map, so a marker is unambiguous wherever it stands. Code
// inside the note stays as typed.
TEST(PrepareNotes, WordNotesGetLinksFormulasAndHighlightsNumberedAfterTheBody)
{
    const PreparedExport prepared = ExportPreparation::prepare(
        u"x[^a] $z$\n\n[^a]: ==hi== $y$ [[Doc]] `$k$`"_qs, ExportTarget::word, QUrl(u"file:///d/doc.md"_qs));
    EXPECT_EQ(prepared.markdown, u"x"_qs + wordReference(1) + u' ' + formula(1) + u"\n\n"_qs);
    ASSERT_EQ(prepared.notes.size(), 1u);
    EXPECT_EQ(prepared.notes[0].text, u"<mark>hi</mark> "_qs + formula(2) + u" [Doc](Doc.md) `$k$`"_qs);
    const std::map<int, PreparedExport::Formula> expected{{1, {u"z"_qs, false}}, {2, {u"y"_qs, false}}};
    EXPECT_EQ(prepared.formulas, expected);
    EXPECT_EQ(prepared.document, QUrl(u"file:///d/doc.md"_qs));
}

TEST(PrepareFormulas, DisplayFormulasNumberBeforeInlineOnes)
{
    const PreparedExport prepared
        = ExportPreparation::prepare(u"Let $a + b$ be.\n\n  $$\n  E=mc^2\n  $$  \n\nand $c$."_qs, ExportTarget::html);
    // E=mc^2 stands second in the text but gets 1, because display formulas are numbered in full
    // before inline ones. The true marks it as display, and its indentation is gone.
    const std::map<int, PreparedExport::Formula> expected{
        {1, {u"E=mc^2"_qs, true}}, {2, {u"a + b"_qs, false}}, {3, {u"c"_qs, false}}};
    EXPECT_EQ(prepared.formulas, expected);
    // Plain text keeps its formulas in the Markdown, so there is nothing to look up.
    EXPECT_TRUE(ExportPreparation::prepare(u"$x$"_qs, ExportTarget::plainText).formulas.empty());
}

TEST(PrepareComments, WordListsEveryEntryInTextOrder)
{
    const PreparedExport prepared = ExportPreparation::prepare(
        u"{==first==}{>>one<<}{>>two<<} then {>>three<<}"_qs, ExportTarget::word);
    // Has to stop the test, as the lines below index the list.
    ASSERT_EQ(prepared.comments.size(), 3u);
    // An id equals the entry's place in the list, which lets the markers in the Markdown be
    // matched to it.
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(prepared.comments[id].id, id);
    EXPECT_EQ(prepared.comments[0].comment.text, u"one"_qs);
    EXPECT_EQ(prepared.comments[1].comment.text, u"two"_qs);
    EXPECT_EQ(prepared.comments[2].comment.text, u"three"_qs);
    // html drops comments altogether instead of listing them.
    EXPECT_TRUE(ExportPreparation::prepare(u"{>>one<<}"_qs, ExportTarget::html).comments.empty());
}

} // namespace
} // namespace bw
