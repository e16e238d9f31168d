/*
 * Lays out a short two-paragraph text, records glyph and line rectangles, then sets a preedit
 * inside the first line and checks what moves, what stays and that clearing it restores the start.
 */
#include "layout/TextLayout.h"
#include "platform/Font.h"
#include "text/AttributedText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The preedit takes room on its line but no text positions.
TEST(TextLayoutPreedit, TakesRoomButNoPositions)
{
    TextAttributes body;
    body.font = Font::system(16);
    AttributedText text(QStringLiteral("abcd\nnext"), body);
    TextLayout layout(&text);
    layout.setContainerWidth(400);
    const QRectF a = layout.glyphRect(0);
    const QRectF b = layout.glyphRect(1);
    const QRectF c = layout.glyphRect(2);
    // Index 6 is the "e" of "next": "abcd" takes 0 to 3 and the newline 4.
    const QRectF next = layout.glyphRect(6);
    const QRectF line = layout.lineFragment(0).rect;

    layout.setPreedit(2, QStringLiteral("MMM"), {});
    const qreal room = layout.glyphRect(2).left() - c.left();
    EXPECT_GT(room, 20);
    EXPECT_EQ(layout.glyphRect(0), a);
    EXPECT_EQ(layout.glyphRect(1), b) << "the character before ends where the preedit starts";
    // Still five characters, "abcd" and its newline; the three composed letters are not counted.
    EXPECT_EQ(layout.lineFragment(3).characters, (TextRange{0, 5}));
    EXPECT_EQ(layout.characterIndexAt(layout.glyphRect(2).center()), 2);
    // A point inside the preedit gives its position in the text.
    const QRectF inside = layout.preeditCursorRect(1);
    EXPECT_EQ(layout.caretPositionAt(inside.center()), 2);
    EXPECT_NEAR(layout.preeditCursorRect(0).left(), b.right(), 0.5);
    // Offset 3 is the end of "MMM", where the displaced "c" now begins.
    EXPECT_NEAR(layout.preeditCursorRect(3).left(), layout.glyphRect(2).left(), 0.5);
    EXPECT_EQ(layout.lineFragment(0).rect, line);
    EXPECT_EQ(layout.glyphRect(6), next) << "other paragraphs stay as they were";

    layout.clearPreedit();
    EXPECT_EQ(layout.glyphRect(2), c);
}

} // namespace
} // namespace bw
