/*
 * Drives the text format popover as real widgets and checks what it shows and what its controls
 * write back. Each test builds a PopoverWindow from text in which ‸ marks the caret, so the text
 * view, the controller and the popover are joined before the first check. To move to another
 * state, a test loads new marked text into the host or sets a field, calls refresh() on the
 * controller, and reads labels, selection and active styles back from the widget tree. The last
 * test also saves pictures of both layouts.
 */
#include "editor/format/TextFormatPopover.h"
#include "ControlledEditor.h"
#include "editor/coordinator/EditorController.h"
#include "editor/format/BlockStyleRow.h"
#include "editor/format/ElementRow.h"
#include "editor/format/HighlightColourMenu.h"
#include "editor/format/InlineActionButton.h"
#include "editor/format/InlineStyleButton.h"
#include "platform/UserDefaults.h"
#include "support/TestOutput.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

using MarkdownCommands::BlockStyle;
using MarkdownCommands::InlineStyle;
using MarkdownExtensions::HighlightColour;

// A window's text view and controller with the popover open over it.
struct PopoverWindow : test::ControlledEditor {
    explicit PopoverWindow(const QString& marked, bool screenplay = false)
        : ControlledEditor(marked, screenplay)
    {
        textView.show();
        popover = std::make_unique<TextFormatPopover>(&controller, &textView, &textView);
        popover->show();
    }

    // Every control, top to bottom and left to right.
    QStringList controls() const
    {
        // Positions are kept beside the names because findChildren() follows the widget tree,
        // which need not be the order on screen.
        std::vector<std::pair<QPoint, QString>> found;
        for (QWidget* child : popover->findChildren<QWidget*>()) {
            QString name;
            // A child that matches none of these types keeps an empty name and is left out, so
            // containers and other helper widgets do not show up in the list.
            if (auto* style = qobject_cast<InlineStyleButton*>(child))
                name = style->toolTip();
            else if (auto* action = qobject_cast<InlineActionButton*>(child))
                name = action->text();
            else if (qobject_cast<HighlightColourMenu*>(child))
                name = QStringLiteral("colour");
            else if (auto* row = qobject_cast<FormatRow*>(child))
                name = row->text();
            // Controls sit in different parents, so their corners are mapped to the popover to be
            // comparable.
            if (!name.isEmpty())
                found.emplace_back(child->mapTo(popover.get(), QPoint(0, 0)), name);
        }
        // Compares y before x: two controls at y 10 sort by x, and one at y 11 comes after both.
        // Controls of one row therefore need the same top edge to read left to right.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
        });
        QStringList names;
        for (const auto& [at, name] : found)
            names << name;
        return names;
    }
    // Matches the text or the tooltip, since inline styles are known by their tooltip and rows by
    // their text. Gives null when nothing matches; callers dereference the result directly, so the
    // name must belong to the layout now shown.
    template <typename Control> Control* control(const QString& name) const
    {
        for (Control* child : popover->findChildren<Control*>()) {
            if (child->text() == name || child->toolTip() == name)
                return child;
        }
        return nullptr;
    }
    // Rows come in the order of the widget tree, not sorted by position as in controls(), and
    // expected lists with several rows depend on that.
    QStringList selectedRows() const
    {
        QStringList rows;
        for (const FormatRow* row : popover->findChildren<FormatRow*>()) {
            if (row->isSelected())
                rows << row->text();
        }
        return rows;
    }
    QStringList activeStyles() const
    {
        QStringList styles;
        for (const InlineStyleButton* button : popover->findChildren<InlineStyleButton*>()) {
            if (button->isActive())
                styles << button->toolTip();
        }
        return styles;
    }

    // Members are destroyed in reverse order, so the popover goes before the text view it points
    // to, and the controller in the base class outlives both. Keep this order.
    QLineEdit textView;
    std::unique_ptr<TextFormatPopover> popover;
};

TEST(TextFormatPopover, HoldsTheControlsOfEachLayout)
{
    PopoverWindow markdown(u"‸"_qs);
    EXPECT_EQ(markdown.popover->width(), 220);
    EXPECT_EQ(markdown.controls(),
        (QStringList{"Bold", "Italic", "Strikethrough", "Highlight", "colour", "Link", "Code", "Footnote", "Comment",
            "Divider", "Media", "Title", "Heading", "Subheading", "Body", "•  Bulleted List", "1.  Numbered List",
            "☐  Check List", "❙  Block Quote"}));

    PopoverWindow screenplay(u"INT. HOUSE‸\n"_qs, true);
    EXPECT_EQ(screenplay.controls(),
        (QStringList{"Bold", "Italic", "Underline", "Scene Heading", "Action", "Character", "Parenthetical",
            "Dialogue", "Transition", "Centered", "Note", "Section", "Synopsis", "Hide Text", "Page Break"}));
    // Switching the controller changes the open popover in place, from 15 controls to 19.
    // controls() does not ask whether a child is visible, so the old controls must have left the
    // popover, not just be hidden.
    screenplay.controller.setScreenplay(false);
    EXPECT_EQ(screenplay.controls().size(), markdown.controls().size());
}

TEST(TextFormatPopover, ShowsTheStateAtTheCaret)
{
    PopoverWindow w(u"plain‸ text"_qs);
    EXPECT_EQ(w.selectedRows(), QStringList{"Body"});
    EXPECT_TRUE(w.activeStyles().isEmpty());
    EXPECT_FALSE(w.control<InlineActionButton>(QStringLiteral("Comment"))->isEnabled());

    // Block and inline state are read separately: the two hash marks select a row, the bold text
    // around the caret lights a button.
    w.host.load(u"## **bo‸ld**"_qs);
    w.controller.refresh();
    EXPECT_EQ(w.selectedRows(), QStringList{"Heading"});
    EXPECT_EQ(w.activeStyles(), QStringList{"Bold"});

    // Comment needs something to attach to: a selection, as here, or the caret inside words that
    // already carry a comment, as in the next text. The bare caret above gave neither.
    w.host.load(u"a ⟦word⟧"_qs);
    w.controller.refresh();
    EXPECT_TRUE(w.control<InlineActionButton>(QStringLiteral("Comment"))->isEnabled());
    w.host.load(u"{==wo‸rds==}{>>Ann: x<<}"_qs);
    w.controller.refresh();
    EXPECT_TRUE(w.control<InlineActionButton>(QStringLiteral("Comment"))->isEnabled());
}

TEST(TextFormatPopover, TheChooserMarksTheCaretsColourElseThePen)
{
    PopoverWindow w(u"a ‸b"_qs);
    auto* chooser = w.popover->findChild<HighlightColourMenu*>();
    // Reads the menu afresh at each call and ticks the checked entries, so one comparison covers
    // the names, their order and that a single colour is checked.
    const auto marked = [&] {
        QStringList names;
        for (const QAction* entry : chooser->menu()->actions()) {
            names << entry->text();
            if (entry->isChecked())
                names.last() += QStringLiteral(" ✓");
        }
        return names;
    };
    EXPECT_EQ(marked(), (QStringList{"Yellow ✓", "Orange", "Red", "Purple", "Blue", "Green"}));
    // The caret is in plain text, so the chooser follows the pen, and does so without a refresh().
    w.controller.setPenColour(HighlightColour::blue);
    EXPECT_EQ(chooser->current(), HighlightColour::blue);

    // The pen is still blue here, so the green tick shows that the highlight under the caret wins.
    w.host.load(u"==🟢gr‸een=="_qs);
    w.controller.refresh();
    EXPECT_EQ(marked(), (QStringList{"Yellow", "Orange", "Red", "Purple", "Blue", "Green ✓"}));
    // Entry 2 is Red, counting from 0. One trigger recolours the highlight, turns the pen from
    // blue to red and is counted once.
    chooser->menu()->actions().at(2)->trigger();
    EXPECT_EQ(w.host.written(), u"==🔴gr‸een=="_qs);
    EXPECT_EQ(w.controller.penColour(), HighlightColour::red);
    EXPECT_EQ(w.counted, QStringList{"highlight"});
}

TEST(TextFormatPopover, AClickKeepsItOpenAndAKeyGoesToTheText)
{
    PopoverWindow w(u"‸words"_qs);
    BlockStyleRow* heading = w.control<BlockStyleRow>(QStringLiteral("Heading"));
    QTest::mouseClick(heading, Qt::LeftButton, {}, heading->rect().center());
    EXPECT_EQ(w.host.written(), u"## ‸words"_qs);
    EXPECT_TRUE(w.popover->isVisible());
    EXPECT_EQ(w.selectedRows(), QStringList{"Heading"});

    // The popover is shown again after Escape so that the A key meets an open one. The line edit
    // starts empty and is separate from the host's text, so exactly "a" means that A was passed on
    // once and Escape typed nothing.
    QTest::keyClick(w.popover.get(), Qt::Key_Escape);
    w.popover->show();
    QTest::keyClick(w.popover.get(), Qt::Key_A);
    EXPECT_FALSE(w.popover->isVisible());
    EXPECT_EQ(w.textView.text(), QStringLiteral("a"));
}

TEST(TextFormatPopover, SeveralExtrasCanBeMarked)
{
    PopoverWindow w(u"INT. HOUSE‸\n"_qs, true);
    // The extras are set by hand while the scene heading comes from the caret's line, so the
    // result shows that extras are selected beside the block row, not in its place.
    w.editing->activeExtras = {ScreenplayExtra::note, ScreenplayExtra::hidden};
    w.controller.refresh();
    EXPECT_EQ(w.selectedRows(), (QStringList{"Scene Heading", "Note", "Hide Text"}));
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    palette.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    palette.setColor(QPalette::Mid, QColor(0x48, 0x48, 0x4C));
    return palette;
}

// Pictures for review, in the light and the dark palette.
TEST(TextFormatPopover, DrawsBothLayouts)
{
    // Both windows are built anew in each pass, so the dark palette does not carry over to other
    // pictures.
    for (const bool dark : {false, true}) {
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        PopoverWindow markdown(u"- [ ] **a bo‸ld item**"_qs);
        markdown.controller.setPenColour(HighlightColour::red);
        PopoverWindow screenplay(u"INT. HOUSE\n\n[[a no‸te]]\n"_qs, true);
        screenplay.editing->activeExtras = {ScreenplayExtra::note, ScreenplayExtra::hidden};
        screenplay.controller.refresh();
        for (PopoverWindow* w : {&markdown, &screenplay}) {
            if (dark)
                w->popover->setPalette(darkPalette());
            const QString kind = w == &markdown ? QStringLiteral("markdown") : QStringLiteral("screenplay");
            const QImage picture = w->popover->grab().toImage();
            EXPECT_FALSE(picture.isNull());
            // Two passes with two windows give four files, such as text-format-markdown-light.png.
            // A failed write fails the test.
            EXPECT_TRUE(picture.save(test::outputPath(QStringLiteral("text-format-%1-%2.png").arg(kind, appearance))));
        }
        EXPECT_EQ(markdown.selectedRows(), QStringList{"☐  Check List"});
        EXPECT_EQ(markdown.activeStyles(), QStringList{"Bold"});
    }
}

} // namespace
} // namespace bw
