/*
 * Checks when a document window's toolbar and status line fade out and come back. Keys and mouse
 * moves mostly go to the native window handle, so Qt's own dispatch picks the widget that receives
 * them. The outcome is read from the styler's hidden flag, the widgets' opacity effects and a spy
 * on the WritingStarted object, which the windows share. The hidden flag changes as soon as a fade
 * begins, while an opacity has its final value only once the fade ends, so tests of final
 * opacities set the fade duration to zero first.
 */
#include "WindowTestSupport.h"
#include "app/window/StatusLine.h"
#include "app/window/TitlebarStyler.h"
#include "sessions/WritingStarted.h"

#include <QGraphicsOpacityEffect>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace bw {
namespace {

using namespace std::chrono_literals;

class TitleBandTest : public ::testing::Test, public test::WindowFixture {
protected:
    // The widget must already carry a QGraphicsOpacityEffect: the static cast checks neither for
    // null nor for another kind of effect.
    static qreal opacityOf(QWidget& widget)
    {
        return static_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect())->opacity();
    }
    // Shown with fades that end as they start, so a test reads where each one ends.
    DocumentWindow& openInstant()
    {
        DocumentWindow& window = openShown();
        window.styler().setFadeDuration(0ms);
        return window;
    }
    // A mouse move as the window system delivers it, over the page. Qt drops a move to where the
    // pointer already is, so it comes from a point beside.
    static void moveMouse(DocumentWindow& window, QPoint at = QPoint(300, 300))
    {
        QTest::mouseMove(window.windowHandle(), at + QPoint(1, 1));
        QTest::mouseMove(window.windowHandle(), at);
    }
    // The key is sent to the window, not to a widget, so it lands wherever the focus is; a test
    // chooses the receiver with setFocus.
    static void press(DocumentWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
};

TEST_F(TitleBandTest, TypingInTheEditorFadesTheChromeAndAMouseMoveBringsItBack)
{
    DocumentWindow& window = openShown();
    // With an hour to run, the fade has hardly begun when the opacity is read below, so a value
    // above 0.5 tells a running fade from a jump to zero.
    window.styler().setFadeDuration(1h);
    QSignalSpy posted(&WritingStarted::shared(), &WritingStarted::brellonwickWritingStarted);
    press(window, Qt::Key_A);
    EXPECT_EQ(window.editorView().textView().text(), QStringLiteral("a"));
    EXPECT_EQ(posted.count(), 1);
    EXPECT_TRUE(window.styler().isHidden());
    QCoreApplication::processEvents();
    EXPECT_GT(opacityOf(window.toolbar()), 0.5) << "the chrome fades, it does not vanish";

    // From here on fades end at once, so opacities can be compared with exactly 0 and 1.
    window.styler().setFadeDuration(0ms);
    moveMouse(window);
    EXPECT_FALSE(window.styler().isHidden());
    press(window, Qt::Key_B);
    // The spy is not cleared in this test, so its counts add up: one for A, one for B and one for
    // the commit at the end.
    EXPECT_EQ(posted.count(), 2);
    EXPECT_EQ(opacityOf(window.toolbar()), 0);
    EXPECT_EQ(opacityOf(window.statusLine()), 0);
    // Opacity alone does not stop a widget from taking the mouse, so the faded line must also let
    // clicks through to what lies under it.
    EXPECT_TRUE(window.statusLine().testAttribute(Qt::WA_TransparentForMouseEvents));

    moveMouse(window);
    EXPECT_FALSE(window.styler().isHidden());
    EXPECT_EQ(opacityOf(window.toolbar()), 1);
    EXPECT_FALSE(window.statusLine().testAttribute(Qt::WA_TransparentForMouseEvents));

    // An input method's commit is typing too.
    QInputMethodEvent commit;
    // The commit goes straight to the text view with no key event behind it, so watching key
    // presses alone would miss it.
    commit.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&window.editorView().textView(), &commit);
    EXPECT_TRUE(window.styler().isHidden());
    EXPECT_EQ(posted.count(), 3);
}

// Posting and fading are separate outcomes, and each row checks both. The space on the button sets
// them apart: it posts once, yet the chrome stays.
TEST_F(TitleBandTest, OnlyTypingKeysOutsideFieldsPostAndOnlyTheEditorFades)
{
    DocumentWindow& window = openShown();
    auto* field = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("Button"));
    window.toolbar().addWidget(field);
    window.toolbar().addWidget(button);
    QSignalSpy posted(&WritingStarted::shared(), &WritingStarted::brellonwickWritingStarted);

    struct Case {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int posts;
        bool fades;
        // The text the key produces, where it is not the key's own.
        const char* text = nullptr;
    };
    QWidget* editor = &window.editorView().textView();
    const Case cases[] = {
        {"Ctrl+S in the editor", editor, Qt::Key_S, Qt::ControlModifier, 0, false},
        {"an Alt mnemonic on a button", button, Qt::Key_F, Qt::AltModifier, 0, false},
        {"Alt yielding another character", editor, Qt::Key_E, Qt::AltModifier, 1, true, "\xc3\xa9"},
        {"Shift alone", editor, Qt::Key_Shift, Qt::ShiftModifier, 0, false},
        {"a letter in a line edit", field, Qt::Key_X, Qt::NoModifier, 0, false},
        {"a space on a focused button", button, Qt::Key_Space, Qt::NoModifier, 1, false},
        {"a letter in the editor", editor, Qt::Key_B, Qt::NoModifier, 1, true},
    };
    for (const Case& c : cases) {
        // A row that fades leaves the chrome hidden; the move shows it again and the clear drops
        // earlier posts, so each row starts from the same state.
        moveMouse(window);
        posted.clear();
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus) << c.name;
        // keyClick works out the text from the key, so a row with a text of its own needs
        // sendKeyEvent, which takes the text as an argument.
        if (c.text)
            QTest::sendKeyEvent(QTest::Click, window.windowHandle(), c.key, QString::fromUtf8(c.text), c.modifiers);
        else
            press(window, c.key, c.modifiers);
        EXPECT_EQ(posted.count(), c.posts) << c.name;
        EXPECT_EQ(window.styler().isHidden(), c.fades) << c.name;
    }
    // The letter did reach the field, so its row posted nothing because of where it was typed, not
    // because the key got lost.
    EXPECT_TRUE(field->text() == QStringLiteral("x"));
}

TEST_F(TitleBandTest, WithFadingOffNothingFadesAndTurningItOffShowsAtOnce)
{
    DocumentWindow& window = openInstant();
    press(window, Qt::Key_A);
    ASSERT_TRUE(window.styler().isHidden());
    // The setting changes while the chrome is hidden, and the chrome must be back without a mouse
    // move or a turn of the event loop.
    defaults().setBool(false, QStringLiteral("uiFadeoutEnabled"));
    EXPECT_FALSE(window.styler().isHidden());
    press(window, Qt::Key_B);
    EXPECT_FALSE(window.styler().isHidden());
    EXPECT_EQ(opacityOf(window.toolbar()), 1);
}

TEST_F(TitleBandTest, WithTwoWindowsEachPostsButOnlyTheReceivingWindowFades)
{
    DocumentWindow& other = openShown();
    DocumentWindow& window = openShown();
    QSignalSpy posted(&WritingStarted::shared(), &WritingStarted::brellonwickWritingStarted);
    press(window, Qt::Key_A);
    // One key gives two posts, one from each open window, though only the window that got the key
    // fades.
    EXPECT_EQ(posted.count(), 2);
    EXPECT_TRUE(window.styler().isHidden());
    EXPECT_FALSE(other.styler().isHidden());
    // A move over the other window leaves this one faded.
    moveMouse(other);
    EXPECT_TRUE(window.styler().isHidden());
}

TEST_F(TitleBandTest, ASprintThatWithdrawsTheToolbarKeepsTheChromeHiddenUntilItEnds)
{
    DocumentWindow& window = openShown();
    // With fading on typing switched off, the sprint is the only thing left that can hide the
    // chrome.
    defaults().setBool(false, QStringLiteral("uiFadeoutEnabled"));
    defaults().setBool(true, QStringLiteral("sprintActive"));
    EXPECT_TRUE(window.styler().isHidden());
    // Five points below the top edge is over the toolbar, where a move would otherwise count as
    // the pointer being over the titlebar.
    moveMouse(window, QPoint(300, 5));
    EXPECT_TRUE(window.styler().isHidden());
    EXPECT_FALSE(window.styler().isPointerOverTitlebar());
    for (const char* title : {"Writing Help", "Typewriter Scrolling", "Focus Highlighting", "Markdown", "Writing Sprint", "Share", "Find"})
        EXPECT_FALSE(item(window.toolbar(), QString::fromLatin1(title))->isEnabled()) << title;
    defaults().setBool(false, QStringLiteral("sprintActive"));
    EXPECT_FALSE(window.styler().isHidden());
}

TEST_F(TitleBandTest, TheBandShowsWhileThePointerIsOverTheToolbarAndTheStripTakesThePageInFullScreen)
{
    DocumentWindow& window = openInstant();
    moveMouse(window, QPoint(300, 5));
    EXPECT_TRUE(window.styler().isPointerOverTitlebar());
    EXPECT_EQ(window.toolbar().bandOpacity(), 1);
    moveMouse(window, QPoint(300, 300));
    EXPECT_EQ(window.toolbar().bandOpacity(), 0);

    // An invalid colour stands for no fill. Full screen sets the theme's background, and leaving
    // it must clear the fill again.
    EXPECT_FALSE(window.toolbar().pageFill().isValid());
    window.showFullScreen();
    EXPECT_EQ(window.toolbar().pageFill(), window.theme().backgroundColor);
    window.showNormal();
    EXPECT_FALSE(window.toolbar().pageFill().isValid());
}

} // namespace
} // namespace bw
