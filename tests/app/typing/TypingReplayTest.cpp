/*
 * Replays short typing sessions and checks that the file saved at the end holds what the writer
 * meant. A row of the table gives a file name, its starting text, a key script and the expected
 * text; the parameterised test opens the file in a window, plays the keys, saves and compares. The
 * expected text differs from the typed one where the editor helps, as with list markers after
 * Return or the pipes of a table. A separate test covers the focus a newly opened window gives,
 * because the replays set the focus themselves and would not notice a wrong one.
 */
#include "TypingRig.h"
#include "support/KeyScript.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Keys a writer presses in a window opened on a file, and the text the writer means by them. The
// keys take what the editor adds on purpose as given: after Return in a list the writer types no
// marker, and a Return at the end of a paragraph already leaves the blank line before the next.
struct Replay {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores, or GoogleTest rejects the suite.
    const char* name;
    // The extension tells the two kinds of row apart: .md for Markdown and .fountain for
    // screenplays. It is read as Latin-1.
    const char* file;
    // Written to the file before the window opens. Rows with a starting text count their arrow
    // keys from its beginning: in "Hello world", ⟨Right*5⟩ and a comma give "Hello, world".
    const char16_t* start;
    // Plain characters are typed as they stand, and keys with a name stand between ⟨ and ⟩, with
    // modifiers before the name and a repeat count after a star. In "Make this loud.", ⟨Right*5⟩
    // goes to the start of "this", ⟨Shift+Right*4⟩ selects its four letters, and ⟨Ctrl+B⟩ wraps
    // them as **this**.
    const char16_t* keys;
    // The whole file after saving, the starting text included. A document typed from nothing is
    // expected without a final newline, while the rows that start from a text keep the newline it
    // ends with.
    const char16_t* meant;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Replay. It makes a failure print the row's name instead of the bytes of the struct.
void PrintTo(const Replay& replay, std::ostream* out)
{
    *out << replay.name;
}

// NestedList shows how keys and meaning part ways. After "- a", Return starts a new item and Tab
// nests it, giving "  - b"; Return and Tab again give "    - c"; Return and Backspace then step
// out one level, so "d" becomes "  - d" beside "b". Screenplay rows depend on the element just
// left: Return after the cue MARY gives a single line break before her dialogue, while Return
// after the dialogue leaves a blank line before JOHN. When adding a row, write the keys a writer
// would press, not the finished text.
const Replay replays[] = {
    // Inline constructs, typed marker by marker.
    {"ItalicWithStars", "a.md", u"", u"An *italic* word", u"An *italic* word"},
    {"ItalicWithUnderscores", "a.md", u"", u"An _italic_ word", u"An _italic_ word"},
    {"BoldWithStars", "a.md", u"", u"A **bold** word", u"A **bold** word"},
    {"BoldWithUnderscores", "a.md", u"", u"A __bold__ word", u"A __bold__ word"},
    {"BoldItalic", "a.md", u"", u"A ***strong*** word", u"A ***strong*** word"},
    {"ItalicInsideBold", "a.md", u"", u"**bold *and italic* inside** done", u"**bold *and italic* inside** done"},
    {"BoldInsideItalic", "a.md", u"", u"*some **bold** within*, then more", u"*some **bold** within*, then more"},
    {"EmphasisEndsTheParagraph", "a.md", u"", u"Ends *here*\nNext", u"Ends *here*\n\nNext"},
    {"CodeSpan", "a.md", u"", u"Run `make all` now", u"Run `make all` now"},
    {"CodeSpanHoldsStars", "a.md", u"", u"Type `**` twice", u"Type `**` twice"},
    {"Highlight", "a.md", u"", u"Some ==marked== text", u"Some ==marked== text"},
    {"Strikethrough", "a.md", u"", u"Not ~~this~~ that", u"Not ~~this~~ that"},
    {"Link", "a.md", u"", u"See [the site](https://example.com) now", u"See [the site](https://example.com) now"},
    {"LinkWithBoldText", "a.md", u"", u"See [**the** site](https://example.com).",
        u"See [**the** site](https://example.com)."},
    {"PictureInLine", "a.md", u"", u"Look ![an icon](icon.png) here", u"Look ![an icon](icon.png) here"},
    {"PictureOnItsLine", "a.md", u"", u"![A cat](cat.png)\n\nBelow", u"![A cat](cat.png)\n\nBelow"},
    {"FootnoteReferenceAndDefinition", "a.md", u"", u"A claim.[^1] More.\n[^1]: The source.",
        u"A claim.[^1] More.\n\n[^1]: The source."},
    {"FootnoteDefinitionThenParagraph", "a.md", u"", u"Said[^n].\n[^n]: Where.\nAfter",
        u"Said[^n].\n\n[^n]: Where.\n\nAfter"},
    {"InlineMath", "a.md", u"", u"Euler: $e^{i\\pi}+1=0$ holds", u"Euler: $e^{i\\pi}+1=0$ holds"},
    {"PercentComment", "a.md", u"", u"Draft %%note to self%% text", u"Draft %%note to self%% text"},
    {"HtmlComment", "a.md", u"", u"Draft <!-- hidden --> text", u"Draft <!-- hidden --> text"},
    {"WikiLink", "a.md", u"", u"See [[Other Page]] too", u"See [[Other Page]] too"},
    {"WikiLinkWithTitle", "a.md", u"", u"See [[Other Page|the other]] too", u"See [[Other Page|the other]] too"},
    {"EscapedMarkers", "a.md", u"", u"Not \\*emphasis\\* or \\[a link\\]", u"Not \\*emphasis\\* or \\[a link\\]"},
    {"EscapedBackslash", "a.md", u"", u"A \\\\ backslash", u"A \\\\ backslash"},
    {"TypoMendedWithBackspace", "a.md", u"", u"Helo⟨Backspace⟩lo", u"Hello"},

    // Blocks.
    {"AtxHeadings", "a.md", u"", u"# Title\n## Part\nBody", u"# Title\n\n## Part\n\nBody"},
    {"SetextHeading", "a.md", u"", u"Title⟨Shift+Return⟩===\nBody", u"Title\n===\n\nBody"},
    {"Paragraphs", "a.md", u"", u"One.\nTwo.", u"One.\n\nTwo."},
    {"LineBreakInAParagraph", "a.md", u"", u"One⟨Shift+Return⟩two", u"One\ntwo"},
    {"DashList", "a.md", u"", u"- one\ntwo\nthree\n\nAfter", u"- one\n- two\n- three\n\nAfter"},
    {"StarList", "a.md", u"", u"* one\ntwo\n\nAfter", u"* one\n* two\n\nAfter"},
    {"PlusList", "a.md", u"", u"+ one\ntwo", u"+ one\n+ two"},
    {"NumberedList", "a.md", u"", u"1. one\ntwo\nthree", u"1. one\n2. two\n3. three"},
    {"NumberedListWithParentheses", "a.md", u"", u"1) one\ntwo", u"1) one\n2) two"},
    {"NumberedListPastNine", "a.md", u"", u"9. nine\nten", u"9. nine\n10. ten"},
    {"NestedList", "a.md", u"", u"- a\n\tb\n\tc\n⟨Backspace⟩d", u"- a\n  - b\n    - c\n  - d"},
    {"NestedListBackToTheTop", "a.md", u"", u"- a\n\tb\n⟨Backspace⟩c", u"- a\n  - b\n- c"},
    {"ListItemWithEmphasis", "a.md", u"", u"- *one*\n**two**", u"- *one*\n- **two**"},
    {"TaskList", "a.md", u"", u"- [] buy\nsell\n\nDone", u"- [ ] buy\n- [ ] sell\n\nDone"},
    {"TaskListTicked", "a.md", u"", u"- [x] done\nnext", u"- [x] done\n- [ ] next"},
    {"TaskBoxWithoutSpace", "a.md", u"", u"-[] a", u"- [ ] a"},
    {"Quote", "a.md", u"", u"> one\ntwo\n\nAfter", u"> one\n> two\n\nAfter"},
    {"NestedQuote", "a.md", u"", u"> > deep\nstill", u"> > deep\n> > still"},
    {"Callout", "a.md", u"", u"> [!NOTE] Remember\nThe body.\n\nAfter", u"> [!NOTE] Remember\n> The body.\n\nAfter"},
    {"CalloutWithoutTitle", "a.md", u"", u"> [!WARNING]\nCareful.", u"> [!WARNING]\n> Careful."},
    {"FencedCode", "a.md", u"", u"```swift\nlet x = 1\n    print(x)\n```\n\nAfter",
        u"```swift\nlet x = 1\n    print(x)\n```\n\nAfter"},
    {"FencedCodeWithTildes", "a.md", u"", u"~~~\n**not bold**\n~~~", u"~~~\n**not bold**\n~~~"},
    {"TableTypedWithTabs", "a.md", u"", u"| A | B |⟨Shift+Return⟩|---|---|\n1\t2\t3\t4\n\nAfter",
        u"| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter"},
    {"TableRowsEndedWithReturn", "a.md", u"", u"| A | B |⟨Shift+Return⟩|---|---|\n1⟨Tab⟩2\n3⟨Tab⟩4\n\nAfter",
        u"| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter"},
    {"TableCellRetypedAfterShiftTab", "a.md", u"", u"| A | B |⟨Shift+Return⟩|---|---|\n1\t2⟨Shift+Tab⟩one",
        u"| A | B |\n|---|---|\n| one | 2 |"},
    {"BlockMath", "a.md", u"", u"$$\nx^2 + y^2\n$$\n\nAfter", u"$$\nx^2 + y^2\n$$\n\nAfter"},
    // Like a closing fence, the end of the front matter takes a bare line break.
    {"FrontMatter", "a.md", u"", u"---⟨Shift+Return⟩title: Notes⟨Shift+Return⟩---\n\nBody",
        u"---\ntitle: Notes\n---\n\nBody"},
    {"HyphenRule", "a.md", u"", u"Above\n---\nBelow", u"Above\n\n---\n\nBelow"},
    {"StarRule", "a.md", u"", u"Above\n***\nBelow", u"Above\n\n***\n\nBelow"},

    // Edits in the middle of text already in the file.
    {"CommaInAWord", "a.md", u"Hello world\n", u"⟨Right*5⟩,", u"Hello, world\n"},
    {"SentenceAtTheEndOfAParagraph", "a.md", u"# Title\n\nFirst one.\n", u"⟨Ctrl+End⟩⟨Left⟩ Second one.",
        u"# Title\n\nFirst one. Second one.\n"},
    {"ItemBetweenItems", "a.md", u"- one\n- three\n", u"⟨End⟩\ntwo", u"- one\n- two\n- three\n"},
    {"WordDeleted", "a.md", u"The the cat\n", u"⟨Right*8⟩⟨Backspace*4⟩", u"The cat\n"},
    {"ItalicTypedAroundANewWord", "a.md", u"A plain sentence.\n", u"⟨Right*2⟩*very* ", u"A *very* plain sentence.\n"},
    {"ParagraphSplit", "a.md", u"First. Second.\n", u"⟨Right*6⟩⟨Delete⟩\n", u"First.\n\nSecond.\n"},
    {"LineAddedUnderAHeading", "a.md", u"# Title\n\nBody\n", u"⟨End⟩\nIntro", u"# Title\n\nIntro\n\nBody\n"},

    // Bold and italic by shortcut instead of typed markers.
    {"BoldByShortcut", "a.md", u"", u"A ⟨Ctrl+B⟩bold⟨Ctrl+B⟩ word", u"A **bold** word"},
    {"ItalicByShortcut", "a.md", u"", u"An ⟨Ctrl+I⟩italic⟨Ctrl+I⟩ word", u"An *italic* word"},
    {"BoldItalicByShortcut", "a.md", u"", u"⟨Ctrl+B⟩⟨Ctrl+I⟩both⟨Ctrl+I⟩⟨Ctrl+B⟩ after", u"***both*** after"},
    {"BoldGoesOnAfterItalicByShortcut", "a.md", u"", u"⟨Ctrl+B⟩⟨Ctrl+I⟩both⟨Ctrl+I⟩ more⟨Ctrl+B⟩ after",
        u"***both* more** after"},
    {"ItalicGoesOnAfterBoldByShortcut", "a.md", u"", u"⟨Ctrl+B⟩⟨Ctrl+I⟩both⟨Ctrl+B⟩ more⟨Ctrl+I⟩ after",
        u"***both** more* after"},
    {"BoldOnASelection", "a.md", u"Make this loud.\n", u"⟨Right*5⟩⟨Shift+Right*4⟩⟨Ctrl+B⟩", u"Make **this** loud.\n"},
    {"ItalicOnASelectionThenTyping", "a.md", u"Say it.\n", u"⟨Shift+Right*3⟩⟨Ctrl+I⟩⟨End⟩ Now.", u"*Say* it. Now.\n"},

    // Screenplays.
    {"SceneHeadingAndAction", "a.fountain", u"", u"INT. HOUSE - DAY\nMary enters.",
        u"INT. HOUSE - DAY\n\nMary enters."},
    {"CueAndDialogue", "a.fountain", u"", u"INT. HOUSE - DAY\nMARY\nHello there.\nJOHN\nHi.",
        u"INT. HOUSE - DAY\n\nMARY\nHello there.\n\nJOHN\nHi."},
    {"Parenthetical", "a.fountain", u"", u"MARY\n(quietly)\nHello.", u"MARY\n(quietly)\nHello."},
    {"Transition", "a.fountain", u"", u"She leaves.\nCUT TO:\nEXT. STREET - NIGHT",
        u"She leaves.\n\nCUT TO:\n\nEXT. STREET - NIGHT"},
    {"EmphasisInAction", "a.fountain", u"", u"She is *very* **loud** and _sure_.\nHe nods.",
        u"She is *very* **loud** and _sure_.\n\nHe nods."},
    {"EmphasisInDialogue", "a.fountain", u"", u"MARY\nI *mean* it.\nHe nods.", u"MARY\nI *mean* it.\n\nHe nods."},
    {"Boneyard", "a.fountain", u"", u"/* cut this */\nShe waits.", u"/* cut this */\n\nShe waits."},
    {"BoneyardInAction", "a.fountain", u"", u"She /* slowly */ waits.\nHe leaves.",
        u"She /* slowly */ waits.\n\nHe leaves."},
    {"Note", "a.fountain", u"", u"[[check the timing]]\nShe leaves.", u"[[check the timing]]\n\nShe leaves."},
    {"NoteInAction", "a.fountain", u"", u"He waits. [[too long?]]\nShe leaves.",
        u"He waits. [[too long?]]\n\nShe leaves."},
    {"NoteInDialogue", "a.fountain", u"", u"MARY\nGo. [[louder]]\nJOHN\nNo.", u"MARY\nGo. [[louder]]\n\nJOHN\nNo."},
    {"CenteredLyricAndSynopsis", "a.fountain", u"", u"> THE END <\n~La la la\n= They part.",
        u"> THE END <\n\n~La la la\n\n= They part."},
    {"SectionAndScene", "a.fountain", u"", u"# Act One\nINT. HOUSE - DAY", u"# Act One\n\nINT. HOUSE - DAY"},
    {"TitlePage", "a.fountain", u"", u"Title: My Play⟨Shift+Return⟩Author: Me\nINT. HOUSE - DAY",
        u"Title: My Play\nAuthor: Me\n\nINT. HOUSE - DAY"},
    {"BoldByShortcutInAScreenplay", "a.fountain", u"", u"She ⟨Ctrl+B⟩runs⟨Ctrl+B⟩ away.", u"She **runs** away."},
};

// GoogleTest builds a new fixture for each row, and with it a new rig and temporary folder, so the
// many rows that use a.md do not meet each other's files.
class TypingReplayTest : public ::testing::TestWithParam<Replay>, public test::TypingRig { };
class TypingFocusTest : public ::testing::Test, public test::TypingRig { };

// Nothing here clicks or sets the focus, so the keys go wherever opening the window left it. Both
// kinds of document are tried, as either could leave the focus on a different widget.
TEST_F(TypingFocusTest, AnOpenedWindowTakesTheFirstKeysIntoItsText)
{
    for (const QString& name : {QStringLiteral("notes.md"), QStringLiteral("play.fountain")}) {
        DocumentWindow* window = openFile(name, QString());
        ASSERT_NE(window, nullptr);
        const QWidget* focus = QApplication::focusWidget();
        // The message names the class and accessible name of the widget that holds the focus
        // instead, and copes with there being none, since focusWidget() may answer null.
        EXPECT_EQ(focus, &window->editorView().textView())
            << name.toStdString() << ": the focus is on " << (focus ? focus->metaObject()->className() : "nothing")
            << " " << (focus ? focus->accessibleName().toStdString() : std::string());
        // The answer of play() is not needed: keys that went astray show up as a wrong text in the
        // next check.
        test::KeyScript(u"Hi").play();
        EXPECT_EQ(window->editorView().textView().text().toStdString(), "Hi") << name.toStdString();
    }
}

// Runs one row from opening to saving. The comparison reads the saved file and not the editor's
// text, so it covers what the editor inserted on its own as well as what saving wrote.
TEST_P(TypingReplayTest, GivesBackWhatTheWriterMeant)
{
    const Replay& replay = GetParam();
    DocumentWindow* window = openFile(QString::fromLatin1(replay.file), QString::fromUtf16(replay.start));
    ASSERT_NE(window, nullptr);
    // Where the window leaves the focus is checked on its own; this writer clicks into the text.
    window->editorView().textView().setFocus(Qt::MouseFocusReason);
    // Stops the test if the script could not be played, since comparing a half-typed document
    // would only hide the cause.
    ASSERT_TRUE(test::KeyScript(QString::fromUtf16(replay.keys)).play()) << "a widget has the focus";
    // Both sides become std::string because GoogleTest prints those readably, with a line by line
    // difference when the texts have several lines.
    EXPECT_EQ(QString::fromUtf8(save(*window)).toStdString(), QString::fromUtf16(replay.meant).toStdString());
}

// Names each test after its row, so one can be run alone, for example with the filter
// Replays/TypingReplayTest.GivesBackWhatTheWriterMeant/DashList.
INSTANTIATE_TEST_SUITE_P(Replays, TypingReplayTest, ::testing::ValuesIn(replays),
    [](const ::testing::TestParamInfo<Replay>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bw
