#include "commands/DocumentOutline.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/screenplay/Screenplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

using Heading = DocumentOutline::Heading;
using Kind = Heading::Kind;

struct Entry {
    Kind kind;
    int level;
    QString title;
};

std::vector<Entry> entriesOf(const QString& text, bool screenplay)
{
    std::vector<Entry> found;
    for (const Heading& heading : DocumentOutline::outline(MarkdownDocument(text, screenplay)))
        found.push_back({heading.kind, heading.level, heading.title});
    return found;
}

void expectEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << name << " #" << i;
        EXPECT_EQ(actual[i].level, expected[i].level) << name << " #" << i;
        EXPECT_EQ(actual[i].title, expected[i].title) << name << " #" << i;
    }
}

TEST(DocumentOutline, MarkdownHeadings)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<Entry> expected;
    } cases[]{
        {"levels from the text", "## Two\n\ntext\n\n### Three *em*\n\n## Again\n",
            {{Kind::heading, 2, "Two"}, {Kind::heading, 3, "Three em"}, {Kind::heading, 2, "Again"}}},
        {"markup only and spaces only are skipped", "# [](https://example.com)\n\n#    \n\n# Kept\n", {{Kind::heading, 1, "Kept"}}},
        {"a setext heading's line feed becomes a space", "First line\nsecond line\n===\n",
            {{Kind::heading, 1, "First line second line"}}},
        {"headings inside a list or quote are not top-level", "> # Quoted\n\n- # Listed\n", {}},
    };
    for (const Case& c : cases)
        expectEntries(entriesOf(c.text, false), c.expected, c.name);
}

TEST(DocumentOutline, MarkdownRangeIsTheWholeBlock)
{
    const QString text = "intro\n\n## **Bold** heading\n";
    const auto entries = DocumentOutline::headings(MarkdownDocument(text));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].range.location, 7);
    EXPECT_EQ(text.mid(entries[0].range.location, entries[0].range.length).trimmed(), "## **Bold** heading");
}

TEST(DocumentOutline, ScreenplayEntries)
{
    const QString longNote = QString(58, QLatin1Char('a')) + QStringLiteral(" \U0001F469\u200D\U0001F4BB tail");
    struct Case {
        const char* name;
        QString text;
        std::vector<Entry> expected;
    } cases[]{
        {"section, scene and note",
            "# Act One\n\nint. *old* house #1A#\n\nShe waits. [[check the light]]\n",
            {{Kind::section, 1, "Act One"}, {Kind::scene, 2, "INT. OLD HOUSE"}, {Kind::note, 3, "check the light"}}},
        {"a note before anything is at level 1", "Some action. [[first]]\n", {{Kind::note, 1, "first"}}},
        {"a blank note is skipped", "Action [[   ]] here.\n", {}},
        {"notes in a boneyard or on a page break are skipped",
            "/* [[buried]] */\n\n===\n\nAction [[kept]]\n", {{Kind::note, 1, "kept"}}},
        {"a scene without a section is at level 1", "EXT. FIELD - DAY\n\n## Deep\n\nINT. HALL\n",
            {{Kind::scene, 1, "EXT. FIELD - DAY"}, {Kind::section, 2, "Deep"}, {Kind::scene, 3, "INT. HALL"}}},
        {"a long note is cut at whole characters",
            "Action [[" + QString(62, QLatin1Char('b')) + "]]\n",
            {{Kind::note, 1, QString(60, QLatin1Char('b')) + QChar(0x2026)}}},
        {"an emoji sequence at the cut stays whole", "Action [[" + longNote + "]]\n",
            {{Kind::note, 1, QString(58, QLatin1Char('a')) + QStringLiteral(" \U0001F469\u200D\U0001F4BB\u2026")}}},
        {"trailing spaces at the cut go", "Action [[" + QString(59, QLatin1Char('c')) + "  and more]]\n",
            {{Kind::note, 1, QString(59, QLatin1Char('c')) + QChar(0x2026)}}},
    };
    for (const Case& c : cases)
        expectEntries(entriesOf(c.text, true), c.expected, c.name);
}

TEST(DocumentOutline, HasHeadings)
{
    struct Case {
        const char* name;
        QString text;
        bool screenplay;
        bool expected;
    } cases[]{
        {"markdown heading", "# Title\n", false, true},
        {"markdown heading with no title still counts", "# [](x)\n", false, true},
        {"markdown without headings", "Just text [[not a note]]\n", false, false},
        {"screenplay scene", "INT. HOUSE - DAY\n", true, true},
        {"screenplay stray note opener", "Action [[ and nothing else\n", true, true},
        {"screenplay without outline material", "Just action.\n", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentOutline::hasHeadings(MarkdownDocument(c.text, c.screenplay)), c.expected) << c.name;
    // The stray opener shows the button, yet lists nothing.
    EXPECT_TRUE(DocumentOutline::outline(MarkdownDocument("Action [[ and nothing else\n", true)).empty());
}

// The answer read from the whole text: a "[[" anywhere, or a section or scene among its elements.
bool scannedWhole(const QString& text)
{
    const auto elements = Screenplay::parse(text).elements;
    return text.contains(QStringLiteral("[[")) || std::any_of(elements.begin(), elements.end(), [](const auto& e) {
        return e.kind == Screenplay::Element::Kind::section || e.kind == Screenplay::Element::Kind::sceneHeading;
    });
}

// Edits in a script's last lines, far enough down that the screenplay is updated rather than parsed
// again: the answer kept from each edit equals the whole scan's.
TEST(DocumentOutline, HasHeadingsFollowsEditsOfAScreenplay)
{
    const QString opening = QStringLiteral("Rain.\n\nWind.\n\nSnow.\n\nHail.\n\nFog.\n\n");
    struct Case {
        const char* name;
        QString tail;
        qsizetype at; // in the tail
        qsizetype removed;
        QString inserted;
        bool expected;
    } cases[]{
        {"typed after a bracket", "Action [ here.\n", 8, 0, "[", true},
        {"typed before a bracket", "Action [ here.\n", 7, 0, "[", true},
        {"typed at the text's end", "Action [", 8, 0, "[", true},
        {"pasted whole", "Action.\n\nMore.\n", 6, 0, "[[note]]", true},
        {"joined across both ends", "Action [x[ here.\n", 8, 1, "", true},
        {"one bracket deleted", "Action [[ here.\n", 7, 1, "", false},
        {"selection replaced", "Action [[ here.\n", 7, 2, "x", false},
        {"a note deleted with the text around it", "Action [[note]] end.\n\nMore.\n", 3, 15, "", false},
        {"a bracket typed between breaks it", "Action [[ here.\n", 8, 0, "x", false},
        {"one of three deleted leaves one", "Action [[[ here.\n", 8, 1, "", true},
        {"one of two openers deleted", "A [[ and [[ b.\n", 2, 2, "", true},
        {"bracket then line break", "Action [\n[ here.\n", 8, 1, "", true},
        {"a section made", "Act\n\nMore.\n", 0, 0, "# ", true},
        {"a scene heading made", "int house\n\nMore.\n", 3, 0, ".", true},
        {"a scene heading broken", "INT. HOUSE - DAY\n\nMore.\n", 0, 4, "Into", false},
    };
    for (const Case& c : cases) {
        QString text = opening + c.tail;
        MarkdownDocument document(text, true);
        const qsizetype at = opening.size() + c.at;
        text.replace(at, c.removed, c.inserted);
        document = document.updated(text, TextChange{{at, c.inserted.size()}, c.removed, 0, true});
        EXPECT_EQ(DocumentOutline::hasHeadings(document), scannedWhole(text)) << c.name;
        EXPECT_EQ(DocumentOutline::hasHeadings(document), c.expected) << c.name;
    }
}

} // namespace
} // namespace bw
