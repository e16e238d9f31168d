#include "EditorFixture.h"

#include "commands/InlineStyleCommands.h"
#include "editor/coordinator/EditorController.h"
#include "editor/screenplay/ScreenplayEditingCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace bw {
namespace {

using test::EditorFixture;

// Keys as the writer presses them, each sent to the widget that has the focus: characters as
// typed, ⏎ Return, ⇥ Tab, ⇧ Shift held for the next key.
void press(const QString& keys)
{
    Qt::KeyboardModifiers modifiers;
    for (const QChar key : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (key == u'⇧') {
            modifiers = Qt::ShiftModifier;
            continue;
        }
        if (key == u'⏎')
            QTest::keyClick(focus, Qt::Key_Return, modifiers);
        else if (key == u'⇥')
            QTest::keyClick(focus, Qt::Key_Tab, modifiers);
        else
            QTest::keyClick(focus, key.toLatin1(), modifiers);
        modifiers = {};
    }
}

// An editor with the editor's own rules, shown, active and focused as the writer finds it.
struct TypingEditor : EditorFixture {
    explicit TypingEditor(const QString& text, bool screenplay = false)
        : EditorFixture(text, screenplay, {}, Rules::own)
    {
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        view().setFocus();
        focused = QTest::qWaitForWindowActive(editor.get()) && QApplication::focusWidget() == &view();
    }

    bool focused = false;
};

struct TypedCase {
    const char* name;
    QString before;
    // Where the caret is put before the keys, as a click puts it; the end of the text when absent.
    std::optional<qsizetype> caret;
    QString keys;
    QString after;
    bool screenplay = false;
};

void expectTyped(const TypedCase& c)
{
    TypingEditor f(c.before, c.screenplay);
    ASSERT_TRUE(f.focused) << c.name;
    f.select(c.caret.value_or(c.before.size()));
    press(c.keys);
    EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
    EXPECT_EQ(f.binding.bound.text(), f.text()) << c.name;
}

// Markup typed by hand stays where it was typed: a closing marker just typed is not jumped back
// over, so the words after it stay outside the span.
TEST(TypedMarkup, ClosingMarkersStayWhereTheyWereTyped)
{
    const TypedCase cases[] = {
        {"emphasis", {}, {}, "Say *hi* there.", "Say *hi* there."},
        {"bold, emphasis and code in one sentence", {}, {}, "Some **bold** text and *italic* words with `code` here.",
            "Some **bold** text and *italic* words with `code` here."},
        {"strikethrough", {}, {}, "~~old~~ new", "~~old~~ new"},
        {"highlight", {}, {}, "x ==hi== y", "x ==hi== y"},
        {"emphasis between two words", "Start  end.", 6, "*hi* now", "Start *hi* now end."},
        {"an autolink", {}, {}, "See <https://example.com>.", "See <https://example.com>."},
        {"a comment", {}, {}, "Before %% note %% after", "Before %% note %% after"},
        {"an HTML comment", {}, {}, "Before <!-- note --> after", "Before <!-- note --> after"},
        {"a checked task", {}, {}, "- [x] done", "- [x] done"},
        {"a boneyard in a screenplay", {}, {}, "He waits /* cut */ and goes.", "He waits /* cut */ and goes.", true},
        {"an indented line below a rule", "Text\n\n***\n", {}, " Zq", "Text\n\n***\n Zq"},
        {"an indented line below a dashed rule", "Text\n\n---\n", {}, "  Zq", "Text\n\n---\n  Zq"},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

// A space typed with the caret already resting before hidden closing markers, as a click at the
// end of a styled word leaves it, holds the markers, and the next word takes them along.
TEST(TypedMarkup, ASpaceAfterAClickAtTheEndOfAStyledWordCarriesTheStyleOn)
{
    const TypedCase cases[] = {
        {"bold", "Say **hi**", 8, " there", "Say **hi there**"},
        {"emphasis inside a paragraph", "Say *hi* and more.", 7, " you", "Say *hi you* and more."},
        {"strikethrough", "~~old~~", 5, " new", "~~old new~~"},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

// Bold switched on with the Format menu's Bold (Ctrl+B, written Ⓑ) and a word typed: the caret
// rests before the closing markers the command wrote, a space holds them and the next word takes
// them along, unless Bold is pressed again.
TEST(TypedMarkup, BoldSwitchedOnCarriesOnPastASpaceUntilSwitchedOff)
{
    const struct {
        const char* name;
        QString keys;
        QString after;
    } cases[] = {
        {"bold carried on", "Ⓑhi there", "Say **hi there**"},
        {"bold switched off after the space", "Ⓑhi Ⓑthere", "Say **hi** there"},
        {"bold switched off at the end of the word", "ⒷhiⒷ there", "Say **hi** there"},
    };
    for (const auto& c : cases) {
        TypingEditor f(QStringLiteral("Say "));
        ASSERT_TRUE(f.focused) << c.name;
        EditorController controller([](UsageFeature) {});
        f.coordinator().setController(&controller);
        f.select(4);
        const QStringList typed = c.keys.split(u'Ⓑ');
        press(typed.front());
        for (const QString& keys : typed.mid(1)) {
            controller.toggle(MarkdownCommands::InlineStyle::bold);
            press(keys);
        }
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
        f.coordinator().setController(nullptr);
    }
}

// Rows typed line by line become a table that the caret never leaves, and Tab walks its cells: into
// an empty cell it puts the caret after the cell's first blank, where Return leaves it in a new row.
TEST(TypedMarkup, APipeTableIsTypedRowByRow)
{
    const TypedCase cases[] = {
        {"header and delimiter row", {}, {}, "| Place | Miles |⇧⏎| --- | --- |", "| Place | Miles |\n| --- | --- |"},
        {"Return adds a row and Tab moves to its next cell", "| Place | Miles |\n| --- | --- |", {}, "⏎Ford⇥7",
            "| Place | Miles |\n| --- | --- |\n| Ford | 7 |"},
        {"typed whole", {}, {}, "| Place | Miles |⇧⏎| --- | --- |⏎Ford⇥7⇥Leeds⇥9",
            "| Place | Miles |\n| --- | --- |\n| Ford | 7 |\n| Leeds | 9 |"},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

// Return after a callout's header passes its hidden bracket, and an empty quote line ends the quote.
TEST(TypedMarkup, ACalloutHeaderKeepsItsBracket)
{
    const TypedCase cases[] = {
        {"header and a line", {}, {}, "> [!NOTE]⏎Bridge closed.", "> [!NOTE]\n> Bridge closed."},
        {"the quote ended by Return on an empty line", {}, {}, "> [!NOTE]⏎Bridge closed.⏎⏎After.",
            "> [!NOTE]\n> Bridge closed.\n\nAfter."},
        {"Return after a click at the end of the header", "> [!NOTE]", {}, "⏎Bridge closed.",
            "> [!NOTE]\n> Bridge closed."},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// Keys pressed from a caret, then text typed: the text the editor holds after.
struct KeysThenTyping {
    const char* name;
    QString before;
    qsizetype caret;
    Keys keys;
    QString after;
};

void expectTypedAfterKeys(std::span<const KeysThenTyping> cases, const QString& typed)
{
    for (const KeysThenTyping& c : cases) {
        TypingEditor f(c.before);
        ASSERT_TRUE(f.focused) << c.name;
        f.select(c.caret);
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
    }
}

// Moves that are no arrow's step rest beside hidden markers instead of going on a character: past
// a line's end, that character is the line break. A word at a time steps over markers to the
// words they mark. With Shift, the end that moved rests so: a line's selection leaves its heading
// or quote mark out.
TEST(TypedMarkup, HomeEndAndWordMovesStayBesideHiddenMarkers)
{
    const KeysThenTyping cases[] = {
        {"End twice after bold", QStringLiteral("intro **bold**\nsecond line\n"), 0,
            {{Qt::Key_End, {}}, {Qt::Key_End, {}}}, QStringLiteral("intro **boldY**\nsecond line\n")},
        {"Home at a heading's text", QStringLiteral("para\n\n# Head\n"), 8, {{Qt::Key_Home, {}}},
            QStringLiteral("para\n\n# YHead\n")},
        {"Home twice at a quote's text", QStringLiteral("para\n\n> quoted\n"), 10,
            {{Qt::Key_Home, {}}, {Qt::Key_Home, {}}}, QStringLiteral("para\n\n> Yquoted\n")},
        {"words forward into bold", QStringLiteral("one **two** three"), 0,
            {{Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier}},
            QStringLiteral("one **two** Ythree")},
        {"words forward into a link", QStringLiteral("one [link text](http://example.com/) three"), 0,
            {{Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier}},
            QStringLiteral("one [link Ytext](http://example.com/) three")},
        {"Shift+Home over a heading", QStringLiteral("# Head\n"), 6, {{Qt::Key_Home, Qt::ShiftModifier}},
            QStringLiteral("# Y\n")},
        {"Shift+Home over a quote", QStringLiteral("> quoted text\n"), 13, {{Qt::Key_Home, Qt::ShiftModifier}},
            QStringLiteral("> Y\n")},
        {"words back out of bold", QStringLiteral("one **two** three"), 17,
            {{Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier}},
            QStringLiteral("one Y**two** three")},
    };
    expectTypedAfterKeys(cases, QStringLiteral("Y"));
}

// Lines selected with Shift and Down hold their hidden marks whole: they end where the next line
// begins, before its mark, and a selection from a caret resting after a line's mark takes that mark
// along. A cut scene leaves the next line its forcing dot, boneyard opener or heading sign, takes
// its own with it, and the clipboard holds the lines as they were, to paste elsewhere.
TEST(TypedMarkup, LinesSelectedDownHoldTheirMarksWhole)
{
    const struct {
        const char* name;
        QString before;
        bool screenplay;
        qsizetype caret;
        QString cut;
        QString after;
    } cases[] = {
        {"up to a forced scene heading", "Rain.\n\n.ROOF - NIGHT\n\nWind.\n", true, 0, "Rain.\n\n",
            ".ROOF - NIGHT\n\nWind.\n"},
        {"up to a boneyard", "Rain.\n\n/* cut */\n\nWind.\n", true, 0, "Rain.\n\n", "/* cut */\n\nWind.\n"},
        {"up to a Markdown heading", "Rain.\n\n# Roof\n", false, 0, "Rain.\n\n", "# Roof\n"},
        {"a forced transition up to a forced character", ">DISSOLVE TO:\n\n@deLUCA\n(dry)\nLovely.\n", true, 1,
            ">DISSOLVE TO:\n\n", "@deLUCA\n(dry)\nLovely.\n"},
        {"a Markdown heading up to a paragraph", "# Roof\n\nRain.\n", false, 2, "# Roof\n\n", "Rain.\n"},
    };
    for (const auto& c : cases) {
        TypingEditor f(c.before, c.screenplay);
        ASSERT_TRUE(f.focused) << c.name;
        f.select(c.caret);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.cut.toStdString()) << c.name;
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
    }
}

// A cut into a styled span keeps the markers it cut into, so the clipboard holds only the words
// that went: pasted back at the caret the cut left, they give the text as it was, not the markers
// twice. Pasted elsewhere they bring no stray markers. A cut across the span's edge keeps the
// markers among the pieces it takes and its clipboard holds them as they were selected: pasted
// back beside them, the pieces go around them.
TEST(TypedMarkup, CutIntoAStyledSpanPastesBackAsItWas)
{
    const QString link = QStringLiteral("See [the harbour](https://example.com/h) today.");
    const struct {
        const char* name;
        QString before;
        qsizetype caret;
        int letters;
        QString cut;
    } cases[] = {
        {"bold from before its markers", QStringLiteral("See **strong** end"), 4, 3, QStringLiteral("str")},
        {"bold from after its markers", QStringLiteral("See **strong** end"), 6, 3, QStringLiteral("str")},
        {"bold up to its closing markers", QStringLiteral("See **strong** end"), 9, 3, QStringLiteral("ong")},
        {"emphasis", QStringLiteral("See *em* end"), 4, 1, QStringLiteral("e")},
        {"strikethrough", QStringLiteral("See ~~gone~~ end"), 4, 2, QStringLiteral("go")},
        {"a code span", QStringLiteral("See `code` end"), 4, 2, QStringLiteral("co")},
        {"a link's first word", link, 4, 3, QStringLiteral("the")},
        {"a link's last word, to its address", link, 9, 7, QStringLiteral("harbour")},
        {"bold across its closing markers into a plain word", QStringLiteral("See **strong** end."), 9, 5,
            QStringLiteral("ong** e")},
        {"a plain word across bold's opening markers", QStringLiteral("See **strong** end."), 2, 5,
            QStringLiteral("e **str")},
        {"a line's first word across bold's opening markers", QStringLiteral("x **bold** y"), 0, 3,
            QStringLiteral("x **b")},
        {"emphasis across its closing marker", QStringLiteral("See *em* end"), 6, 3, QStringLiteral("m* e")},
        {"a code span across its closing backtick", QStringLiteral("See `code` end"), 7, 4, QStringLiteral("de` e")},
        {"strikethrough across its closing tildes", QStringLiteral("See ~~gone~~ end"), 8, 4, QStringLiteral("ne~~ e")},
        {"a link across its hidden address", link, 12, 6, QStringLiteral("bour](https://example.com/h) t")},
        {"a plain word across a link's opening bracket", link, 2, 3, QStringLiteral("e [t")},
        {"from bold into emphasis", QStringLiteral("x **ab** *cd* y"), 5, 3, QStringLiteral("b** *c")},
    };
    for (const auto& c : cases) {
        TypingEditor f(c.before);
        ASSERT_TRUE(f.focused) << c.name;
        f.select(c.caret);
        for (int i = 0; i < c.letters; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.cut.toStdString()) << c.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.text().toStdString(), c.before.toStdString()) << c.name;
    }
}

// Whole lines pasted with the caret at the start of a marked line's words, where a click puts it,
// go in front of the line's hidden mark, so the line keeps it; words pasted there go after it.
TEST(TypedMarkup, LinesPastedAtAMarkedLineGoInFrontOfItsMark)
{
    const struct {
        const char* name;
        QString before;
        qsizetype caret;
        QString pasted;
        QString after;
    } cases[] = {
        {"a scene before a forced heading", "Rain.\n\n.big KITCHEN\n", 8, "INT. ROOF - DAY\n\n",
            "Rain.\n\nINT. ROOF - DAY\n\n.big KITCHEN\n"},
        {"a line before a forced character", "Rain.\n\n@McCLANE\nYippee.\n", 8, "Wind.\n\n",
            "Rain.\n\nWind.\n\n@McCLANE\nYippee.\n"},
        {"a word into a forced heading", "Rain.\n\n.big KITCHEN\n", 8, "very ", "Rain.\n\n.very big KITCHEN\n"},
    };
    for (const auto& c : cases) {
        TypingEditor f(c.before, true);
        ASSERT_TRUE(f.focused) << c.name;
        f.select(c.caret);
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
    }
}

// A link's words selected with Shift and the arrows, from a caret resting before its hidden bracket,
// end after its hidden address: typed over, the link keeps its address, as a bold word keeps its
// markers. A word move takes the space after the words along; a selection on into a plain word
// types into the link as before.
TEST(TypedMarkup, TypingOverTheSelectedWordsOfALinkKeepsTheLink)
{
    const auto letters = [](int count) { return Keys(count, {Qt::Key_Right, Qt::ShiftModifier}); };
    const QString link = QStringLiteral("See [the harbour](https://example.com/h) today.");
    const QString kept = QStringLiteral("See [a bay](https://example.com/h) today.");
    const KeysThenTyping cases[] = {
        {"a link letter by letter", link, 4, letters(11), kept},
        {"a link word by word, with the space after it", link, 4,
            Keys(2, {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier}),
            QStringLiteral("See [a bay](https://example.com/h)today.")},
        {"a link's last word and the plain word after it", link, 9, letters(13),
            QStringLiteral("See [the a bay](https://example.com/h).")},
        {"bold", QStringLiteral("a **dark** b"), 2, letters(4), QStringLiteral("a **a bay** b")},
    };
    expectTypedAfterKeys(cases, QStringLiteral("a bay"));
}

// In a screenplay, Return after a styled word or a boneyard puts the newline after its markers.
// Ctrl+Backspace and Ctrl+Delete take a styled word whole, with its markers: hidden markers are no
// word of their own, though a paragraph break still is.
TEST(TypedMarkup, WordDeletionTakesAStyledWordWithItsMarkers)
{
    const struct {
        const char* name;
        QString before;
        qsizetype caret;
        Qt::Key key;
        int presses;
        QString after;
    } cases[] = {
        {"emphasis", QStringLiteral("one *two* three"), 15, Qt::Key_Backspace, 2, QStringLiteral("one ")},
        {"bold", QStringLiteral("one **two** three"), 17, Qt::Key_Backspace, 2, QStringLiteral("one ")},
        {"a link", QStringLiteral("one [zeta](http://z/) "), 22, Qt::Key_Backspace, 1, QStringLiteral("one ")},
        {"emphasis, forward", QStringLiteral("*two* three"), 0, Qt::Key_Delete, 1, QStringLiteral(" three")},
        {"bold, forward", QStringLiteral("**two** three"), 0, Qt::Key_Delete, 1, QStringLiteral(" three")},
        {"emphasis, forward from before its marker", QStringLiteral("one *two* three"), 4, Qt::Key_Delete, 1,
            QStringLiteral("one  three")},
        {"highlight, forward from before its markers", QStringLiteral("one ==two== three"), 4, Qt::Key_Delete, 1,
            QStringLiteral("one  three")},
        {"strikethrough, forward after its markers", QStringLiteral("one ~~two~~ three"), 6, Qt::Key_Delete, 1,
            QStringLiteral("one  three")},
        {"plain words", QStringLiteral("one two three"), 13, Qt::Key_Backspace, 2, QStringLiteral("one ")},
        {"plain words and a paragraph break", QStringLiteral("one\n\ntwo"), 8, Qt::Key_Backspace, 2,
            QStringLiteral("one")},
    };
    for (const auto& c : cases) {
        TypingEditor f(c.before);
        ASSERT_TRUE(f.focused) << c.name;
        f.select(c.caret);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
    }
}

TEST(TypedMarkup, ScreenplayReturnPassesClosingMarkers)
{
    const TypedCase cases[] = {
        {"emphasis in dialogue", {}, {}, "BOB⏎I said *no*⏎Ann walks out.", "BOB\nI said *no*\n\nAnn walks out.", true},
        {"emphasis clicked at the end of a line", "BOB\nI said *no*", {}, "⏎Ann walks out.",
            "BOB\nI said *no*\n\nAnn walks out.", true},
        {"a boneyard", {}, {}, "/* old idea */⏎EXT. YARD - NIGHT", "/* old idea */\n\nEXT. YARD - NIGHT", true},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

// Return with the caret at the start of a line's words, after its hidden forcing mark, pushes the
// whole line down: the mark goes with it instead of staying behind on a line of its own.
TEST(TypedMarkup, ScreenplayReturnBeforeTheWordsOfAMarkedLineKeepsItsMark)
{
    const TypedCase cases[] = {
        {"a forced scene heading", "Rain.\n\n.big KITCHEN\n\nWind.", 8, "⏎", "Rain.\n\n\n\n.big KITCHEN\n\nWind.",
            true},
        {"a forced character", "Rain.\n\n@McCLANE\nYippee.", 8, "⏎", "Rain.\n\n\n@McCLANE\nYippee.", true},
        {"a section", "Rain.\n\n# Act Two", 9, "⏎", "Rain.\n\n\n\n# Act Two", true},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

// A caret the editor itself puts at the start of a line whose mark is hidden (a screenplay's forcing
// mark or section sign, a heading's "# ") rests after the mark, as a click puts it: what is typed
// next goes into the line instead of before its mark.
TEST(TypedMarkup, ACaretTheEditorPlacesAtALineStartRestsAfterItsHiddenMark)
{
    using Command = std::function<void(EditorController&)>;
    const Command pageBreak = [](EditorController& c) { c.toggleScreenplay(ScreenplayExtra::pageBreak); };
    const Command divider = [](EditorController& c) { c.insertDivider(); };
    const struct {
        const char* name;
        QString before;
        bool screenplay;
        TextRange selection;
        // Before the keys; none when the keys alone place the caret.
        Command command;
        QString keys;
        QString after;
    } cases[] = {
        {"Return at the end of a title page before a forced character",
            "Title: Gap\nDraft date: today\n\n@McCLANE\nYippee.\n", true, {28, 0}, {}, "⏎X",
            "Title: Gap\nDraft date: today\n\n@XMcCLANE\nYippee.\n"},
        {"Return at the end of a title page before a section", "Title: Sec\n\n# Act One", true, {10, 0}, {}, "⏎New ",
            "Title: Sec\n\n# New Act One"},
        {"Return at the end of a title page before a forced heading", "Title: Big\n\n.big KITCHEN", true, {10, 0}, {},
            "⏎X", "Title: Big\n\n.Xbig KITCHEN"},
        {"a page break before a forced character", "INT. A - DAY\n\nAction.\n\n@McCLANE\nYippee.\n", true, {21, 0},
            pageBreak, "X", "INT. A - DAY\n\nAction.\n\n===\n\n@XMcCLANE\nYippee.\n"},
        {"a divider after a selected line before a heading", "Para.\n# Head\n", false, {0, 6}, divider, "X",
            "Para.\n\n---\n\n# XHead\n"},
        {"a divider after a selected line before a quote", "Para.\n> Quote\n", false, {0, 6}, divider, "X",
            "Para.\n\n---\n\n> XQuote\n"},
    };
    for (const auto& c : cases) {
        TypingEditor f(c.before, c.screenplay);
        ASSERT_TRUE(f.focused) << c.name;
        EditorController controller([](UsageFeature) {});
        controller.setScreenplayEditing(std::make_shared<ScreenplayEditingCommands>());
        f.coordinator().setController(&controller);
        f.select(c.selection.location, c.selection.length);
        if (c.command)
            c.command(controller);
        press(c.keys);
        EXPECT_EQ(f.text().toStdString(), c.after.toStdString()) << c.name;
        EXPECT_EQ(f.binding.bound.text(), f.text()) << c.name;
        f.coordinator().setController(nullptr);
    }
}

// A footnote reference at a line start followed by a colon begins its definition on that line.
TEST(TypedMarkup, AFootnoteDefinitionIsTypedOnOneLine)
{
    const TypedCase cases[] = {
        {"alone", {}, {}, "[^1]: The note.", "[^1]: The note."},
        {"after a paragraph that cites it", "A claim.[^1]\n\n", {}, "[^1]: The note.",
            "A claim.[^1]\n\n[^1]: The note."},
    };
    for (const TypedCase& c : cases)
        expectTyped(c);
}

} // namespace
} // namespace bw
