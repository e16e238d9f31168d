#include "EditorFixture.h"
#include "document/screenplay/Screenplay.h"
#include "engine/DocumentEngine.h"
#include "export/screenplay/ScreenplayPages.h"
#include "layout/TextLayout.h"
#include "styling/theme/ColorTheme.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace bw {
namespace {

const QString heading = QStringLiteral("INT. ROOM - DAY\n\n");

// Words of four letters and a space, cut or lengthened to exactly that many characters.
QString actionOf(int characters)
{
    QString line;
    for (int word = 0; line.size() < characters; ++word)
        line += QStringLiteral("%1 ").arg(QChar(u'a' + word % 26), 4, u'w');
    line.truncate(characters);
    if (line.endsWith(u' '))
        line.back() = u'z';
    return line;
}

// Where the action's second line begins in the editor, or -1 when it lies on one line.
qsizetype editorBreak(const test::EditorFixture& editor, qsizetype start, qsizetype length)
{
    const TextLayout& layout = editor.coordinator().engine().layout();
    const qreal top = layout.lineFragment(start).rect.top();
    for (qsizetype i = start + 1; i < start + length; ++i) {
        if (layout.lineFragment(i).rect.top() != top)
            return i;
    }
    return -1;
}

// Where the action's second printed line begins, or -1 when it prints on one line.
qsizetype paperBreak(const QString& text)
{
    ScreenplayPages::Layout layout;
    const ScreenplayPages pages(Screenplay::parse(text), text, layout);
    for (const ScreenplayPages::Row& row : pages.pages.front().rows) {
        if (row.row > 2)
            return row.line.cells.front().source;
    }
    return -1;
}

// The editor's screenplay column holds the printed line: 63 characters, and the 64th wraps at the
// word the page wraps at.
TEST(ScreenplayColumn, HoldsThePrintedLineAndWrapsAtTheSameWord)
{
    for (const int length : {60, 62, 63, 64, 70}) {
        const QString text = heading + actionOf(length);
        test::EditorFixture editor(text, true);
        editor.editor->resize(1400, 500);
        editor.coordinator().setTheme(MarkdownTheme::make(TypeSettings{}, ColorTheme::light()).forScreenplay());
        QCoreApplication::processEvents();
        editor.coordinator().restyling().settleWidth();
        const qsizetype onPaper = paperBreak(text);
        EXPECT_EQ(onPaper == -1, length <= 63) << length;
        EXPECT_EQ(editorBreak(editor, heading.size(), length), onPaper) << length;
    }
}

} // namespace
} // namespace bw
