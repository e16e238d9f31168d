/*
 * Feeds old and proposed selections over one styled line to SelectionMapping::map and compares
 * each result with the range expected, with and without a floor.
 */
#include "editor/coordinator/SelectionMapping.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(SelectionMapping, KeepsTheSelectionOutOfHiddenMarkupAndAboveTheFloor)
{
    struct Case {
        const char* name;
        // Ranges are a location and a length: {4, 2} to {3, 3} moves only the start, and the
        // expected {1, 5} still ends at 6.
        TextRange old;
        TextRange proposed;
        bool byCharacter;
        // With no floor the start is not limited; with 4, {1, 8} keeps its end at 9 and becomes
        // {4, 5}.
        std::optional<qsizetype> floor;
        TextRange expected;
    };
    // "x **bold** y": the asterisks at 2–3 and 8–9 are hidden while the caret is elsewhere, and a
    // step into them lands one visible character beyond.
    const Case cases[] = {
        {"a click before the floor lands at the floor", {11, 0}, {1, 0}, false, 4, {4, 0}},
        {"a selection from before the floor starts at it", {11, 0}, {1, 8}, false, 4, {4, 5}},
        {"a selection wholly before the floor shrinks to it", {11, 0}, {0, 2}, false, 4, {4, 0}},
        {"a caret stepping right into the opening markers passes them", {2, 0}, {3, 0}, false, std::nullopt,
            {5, 0}},
        {"extending by one character moves only the end that moved", {0, 2}, {0, 3}, true, std::nullopt, {0, 5}},
        {"extending the start leftwards over the markers", {4, 2}, {3, 3}, true, std::nullopt, {1, 5}},
    };
    const QString text = QStringLiteral("x **bold** y");
    for (const Case& c : cases) {
        test::TestStyler styler;
        // 12 is the text's length, so the caret rests outside the bold span and its markers are
        // hidden.
        const auto engine = test::styledEngine(styler, text, 12);
        const TextRange mapped
            = SelectionMapping::map({c.old, c.proposed, &engine->hiddenMarkdown(), c.byCharacter, c.floor});
        EXPECT_EQ(mapped, c.expected) << c.name;
    }
}

} // namespace
} // namespace bw
