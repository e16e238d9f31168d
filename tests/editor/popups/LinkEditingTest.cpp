/*
 * Drives link editing against a fake surface, from a caret, a click or a menu index to the
 * Markdown that is written or the address that is opened. Editing an existing link fills the popup
 * from it; otherwise the address starts from the clipboard and the selection, or a words field,
 * supplies the words. A commit writes only if the anchored words are still in place, and beeps if
 * not. Addresses to open end up in the fake opener, wiki names in a list and questions in the
 * alerts, so nothing leaves the test. popup() and model() need an open popup.
 */
#include "editor/popups/LinkEditing.h"
#include "FakeSurface.h"
#include "editor/popups/LinkEditor.h"
#include "editor/popups/LinkEditorModel.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Answers every question with one button and notes what it asked.
class AnsweringAlerts final : public Alerts {
public:
    void say(const QString&, const QString&, WindowToken) override { }
    void ask(const QString& message, const QString& informative, const QStringList&, WindowToken,
        std::function<void(int)> completion) override
    {
        asked << message + u'|' + informative;
        // The completion runs before ask returns, so a test can check the outcome on its next
        // line.
        completion(answer);
    }
    QStringList asked;
    // The button passed to the completion: 0 lets the address open, 1 keeps it closed.
    int answer = 1;
};

// The link editing of an editor whose text view is a fake, with a clipboard, a wiki opener and a
// desktop that only take notes.
struct LinkRig {
    explicit LinkRig(const QString& marked, std::optional<QString> clipboard = std::nullopt)
        : surface(marked)
        , editing(surface,
              {[this] { return clipboardText; }, [this](const QString& name) { wikiOpened << name; }, &opener, &alerts})
        , clipboardText(std::move(clipboard))
    {
    }

    LinkEditorModel& model() const { return *editing.model(); }
    LinkEditor& popup() const { return *editing.popup(); }
    // Types into the popup's address field and presses Return there.
    void typeAddress(const QString& address)
    {
        QLineEdit* field = popup().addressField();
        // Selecting everything makes the keys replace the address the popup came with; otherwise
        // they would be added to it. Return is left to pressReturn, so a test can look at the
        // buttons in between.
        field->selectAll();
        QTest::keyClicks(field, address);
    }
    void pressReturn() { QTest::keyClick(popup().addressField(), Qt::Key_Return); }

    test::FakeSurface surface;
    test::FakeUrlOpener opener;
    AnsweringAlerts alerts;
    // Declared after surface, opener and alerts because it is given references or pointers to
    // them: they exist before it and outlive it.
    LinkEditing editing;
    // Read when the clipboard callback is called, not when the rig is built; std::nullopt means
    // there is no text to offer.
    std::optional<QString> clipboardText;
    QStringList wikiOpened;
};

TEST(LinkEditorModelTest, StartingAddressTakesOnlyOneWebOrMailAddress)
{
    const struct {
        std::optional<QString> clipboard;
        QString expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("https://")},
        {QStringLiteral("  mailto:ann@example.org\n"), QStringLiteral("mailto:ann@example.org")},
        {QStringLiteral("Some ordinary prose"), QStringLiteral("https://")},
        {QStringLiteral("words"), QStringLiteral("https://")},
        {QStringLiteral("ftp://x"), QStringLiteral("https://")},
        {QStringLiteral("HTTPS://Example.org"), QStringLiteral("HTTPS://Example.org")},
        {QStringLiteral("https://a.org/x y"), QStringLiteral("https://")},
        {QStringLiteral("https://a.org/x\ty"), QStringLiteral("https://")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkEditorModel::startingAddress(c.clipboard), c.expected)
            << c.clipboard.value_or("none").toStdString();
}

TEST(LinkEditorModelTest, SignalsOnlyRealChanges)
{
    LinkEditorModel model(QStringLiteral("w"), QStringLiteral("https://a.org"), false, true);
    QSignalSpy address(&model, &LinkEditorModel::addressChanged);
    QSignalSpy words(&model, &LinkEditorModel::wordsChanged);
    // Setting the value a field already has must stay silent; only the later change to another
    // address signals.
    model.setAddress(QStringLiteral("https://a.org"));
    model.setWords(QStringLiteral("w"));
    EXPECT_EQ(address.count(), 0);
    EXPECT_EQ(words.count(), 0);
    model.setAddress(QStringLiteral("https://b.org"));
    EXPECT_EQ(address.count(), 1);
}

TEST(LinkEditingTest, ExistingLinkShowsAddressAndUpdatesAsOneStep)
{
    LinkRig rig(QStringLiteral("See [wo‸rds](https://a.org \"T\") here."));
    rig.editing.editLink();
    ASSERT_NE(rig.editing.popup(), nullptr);
    // The link already has its words, so the popup asks for the address alone.
    EXPECT_EQ(rig.popup().wordsField(), nullptr);
    EXPECT_EQ(rig.popup().addressField()->text(), QStringLiteral("https://a.org"));
    ASSERT_NE(rig.popup().removeButton(), nullptr);
    ASSERT_NE(rig.popup().openButton(), nullptr);
    EXPECT_EQ(rig.popup().confirmButton()->text(), QStringLiteral("Update"));
    // The anchor covers the whole link: 7 characters for the bracketed words and 19 for the
    // parentheses with address and title, 26 from position 4 on.
    EXPECT_EQ(rig.surface.anchors.back(), (TextRange{4, 26}));

    rig.typeAddress(QStringLiteral("https://b.org"));
    rig.pressReturn();
    // Only the address is exchanged; the title "T" has to survive the update.
    EXPECT_EQ(rig.surface.text(), QStringLiteral("See [words](https://b.org \"T\") here."));
    EXPECT_EQ(rig.surface.history.size(), 1u);
    rig.surface.undo();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("See [words](https://a.org \"T\") here."));
}

TEST(LinkEditingTest, RemoveLinkLeavesTheWordsSelected)
{
    LinkRig rig(QStringLiteral("See [wo‸rds](https://a.org \"T\") here."));
    rig.editing.editLink();
    rig.popup().removeButton()->click();
    // Address and title go with the brackets, and the bare words are left selected.
    EXPECT_EQ(rig.surface.written(), QStringLiteral("See ⟦words⟧ here."));
}

TEST(LinkEditingTest, SelectionWithMailClipboardGetsWrapped)
{
    LinkRig rig(QStringLiteral("Write ⟦to Ann⟧ soon."), QStringLiteral("mailto:ann@example.org"));
    rig.editing.editLink();
    // The selection supplies the words and the clipboard the address, so the popup can be
    // confirmed without typing anything.
    EXPECT_EQ(rig.popup().wordsField(), nullptr);
    EXPECT_EQ(rig.popup().addressField()->text(), QStringLiteral("mailto:ann@example.org"));
    EXPECT_EQ(rig.popup().removeButton(), nullptr);
    EXPECT_EQ(rig.popup().confirmButton()->text(), QStringLiteral("Add Link"));
    rig.popup().confirmButton()->click();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Write [to Ann](mailto:ann@example.org) soon."));
}

TEST(LinkEditingTest, CaretWithProseClipboardAsksForWordsUntilAnAddressIsTyped)
{
    LinkRig rig(QStringLiteral("Go ‸ now."), QStringLiteral("not an address"));
    rig.editing.editLink();
    LinkEditor& popup = rig.popup();
    // A bare caret gives no words, so the popup asks for them and puts the focus there first.
    ASSERT_NE(popup.wordsField(), nullptr);
    EXPECT_EQ(popup.addressField()->text(), QStringLiteral("https://"));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), popup.wordsField());
    EXPECT_FALSE(popup.confirmButton()->isEnabled());

    QTest::keyClicks(popup.wordsField(), QStringLiteral("there"));
    rig.pressReturn();
    EXPECT_EQ(rig.surface.history.size(), 0u);
    rig.typeAddress(QStringLiteral("http://"));
    EXPECT_FALSE(popup.confirmButton()->isEnabled());
    rig.typeAddress(QStringLiteral("https://there.org"));
    EXPECT_TRUE(popup.confirmButton()->isEnabled());
    rig.pressReturn();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Go [there](https://there.org) now."));
}

TEST(LinkEditingTest, FocusGoesToTheAddressWhenWordsAreKnown)
{
    LinkRig rig(QStringLiteral("A [link‸](https://a.org)."));
    rig.editing.editLink();
    // The caret stands right behind the last letter of the words, which still counts as being on
    // the link.
    EXPECT_EQ(QApplication::focusWidget(), rig.popup().addressField());
}

TEST(LinkEditingTest, CommitAppliesNothingWhenTheAnchoredWordsChanged)
{
    LinkRig rig(QStringLiteral("Keep ⟦these⟧ words."), QStringLiteral("https://a.org"));
    rig.editing.editLink();
    // The document is replaced from outside while the popup is open.
    rig.surface.load(QStringLiteral("Keep other words.‸"));
    rig.pressReturn();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Keep other words."));
    // Loading a text leaves no history entry, so an empty history shows that the commit wrote
    // nothing.
    EXPECT_EQ(rig.surface.history.size(), 0u);
    EXPECT_EQ(rig.surface.beeps, 1);
}

TEST(LinkEditingTest, TextShortenedMeanwhileIsNeverReachedPast)
{
    LinkRig rig(QStringLiteral("Some text ⟦here⟧"), QStringLiteral("https://a.org"));
    rig.editing.editLink();
    // The anchor starts at 10 with 4 characters, and the new text has just 4 in all. The range
    // must be checked against the length before the words in it are compared.
    rig.surface.load(QStringLiteral("Some‸"));
    rig.pressReturn();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Some"));
    EXPECT_EQ(rig.surface.beeps, 1);
}

TEST(LinkEditingTest, CancelAndEscapeCloseWithoutChange)
{
    LinkRig rig(QStringLiteral("A [link‸](https://a.org)."));
    rig.editing.editLink();
    // QPointer allows for a popup that is deleted on closing as well as one that is only hidden.
    QPointer<LinkEditor> first = rig.editing.popup();
    QTest::keyClick(rig.popup().addressField(), Qt::Key_Escape);
    EXPECT_FALSE(first && first->isVisible());
    rig.editing.editLink();
    rig.popup().cancelButton()->click();
    EXPECT_EQ(rig.surface.history.size(), 0u);
}

TEST(LinkEditingTest, OpeningAgainClosesThePreviousPopup)
{
    LinkRig rig(QStringLiteral("A [link‸](https://a.org)."));
    rig.editing.editLink();
    QPointer<LinkEditor> first = rig.editing.popup();
    // The second call must put away the first popup before its own is shown, or two would work on
    // the same link.
    rig.editing.editLink();
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_TRUE(rig.popup().isVisible());
}

TEST(LinkEditingTest, ClickOutsideClosesThePopup)
{
    LinkRig rig(QStringLiteral("A [link‸](https://a.org)."));
    rig.editing.editLink();
    QPointer<LinkEditor> popup = rig.editing.popup();
    // A position left of and above the popup's corner stands for a click elsewhere.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(popup && popup->isVisible());
    EXPECT_EQ(rig.surface.history.size(), 0u);
}

TEST(LinkEditingTest, PlainClickEditsOnlyMarkdownLinks)
{
    LinkRig rig(QStringLiteral("‸Visit https://bare.org or [this](https://a.org)."));
    // The return value says that the click was dealt with. A bare address has no Markdown to edit,
    // so the click only sets the caret, here to 8 inside the address, and opens nothing.
    EXPECT_TRUE(rig.editing.clickedOnLink(QStringLiteral("https://bare.org"), 8, Qt::NoModifier));
    EXPECT_EQ(rig.surface.selection(), (TextRange{8, 0}));
    EXPECT_EQ(rig.editing.popup(), nullptr);

    // Index 29 lies in the word of the bracketed link, so this click opens the popup. Without Ctrl
    // the address isn't opened.
    EXPECT_TRUE(rig.editing.clickedOnLink(QStringLiteral("https://a.org"), 29, Qt::NoModifier));
    ASSERT_NE(rig.editing.popup(), nullptr);
    EXPECT_EQ(rig.model().address(), QStringLiteral("https://a.org"));
    EXPECT_TRUE(rig.opener.opened.isEmpty());
}

TEST(LinkEditingTest, WikiLinksOpenTheirDocumentWithOrWithoutCtrl)
{
    LinkRig rig(QStringLiteral("‸See [[Notes]]."));
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
        EXPECT_TRUE(rig.editing.clickedOnLink(QStringLiteral("brellonwick-wiki:Notes"), 7, modifiers));
    // The opener gets the name behind the colon, without the scheme, once for the plain click and
    // once with Ctrl.
    EXPECT_EQ(rig.wikiOpened, (QStringList{QStringLiteral("Notes"), QStringLiteral("Notes")}));
    EXPECT_EQ(rig.editing.popup(), nullptr);
    EXPECT_TRUE(rig.opener.opened.isEmpty());
}

TEST(LinkEditingTest, CtrlClickOpensTheLinkWithoutPopup)
{
    LinkRig rig(QStringLiteral("‸A [link](https://a.org)."));
    EXPECT_TRUE(rig.editing.clickedOnLink(QStringLiteral("https://a.org"), 4, Qt::ControlModifier));
    EXPECT_EQ(rig.opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://a.org"))});
    EXPECT_EQ(rig.editing.popup(), nullptr);
    // Opening with Ctrl leaves the caret at the start, unlike a plain click.
    EXPECT_EQ(rig.surface.selection(), (TextRange{0, 0}));
}

TEST(LinkEditingTest, MenuEditOnALinkAwayFromTheCaretEditsThatLink)
{
    LinkRig rig(QStringLiteral("‸First [one](https://one.org) and [two](https://two.org)."));
    // Index 36 is the last letter of the second link's words. The caret moves from 0 to 37, right
    // behind it, so the popup takes that link and not the first.
    rig.editing.editLinkFromMenu(36);
    EXPECT_EQ(rig.surface.selection(), (TextRange{37, 0}));
    ASSERT_NE(rig.editing.popup(), nullptr);
    EXPECT_EQ(rig.model().address(), QStringLiteral("https://two.org"));
}

TEST(LinkEditingTest, MenuEditInsideTheSelectionKeepsIt)
{
    LinkRig rig(QStringLiteral("Some ⟦chosen words⟧ here."), QStringLiteral("https://a.org"));
    // Index 10 lies within the selection from 5 to 17. Moving the caret there would drop the
    // selection, and the link would no longer wrap both words.
    rig.editing.editLinkFromMenu(10);
    EXPECT_EQ(rig.surface.written(), QStringLiteral("Some ⟦chosen words⟧ here."));
    rig.pressReturn();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Some [chosen words](https://a.org) here."));
}

TEST(LinkEditingTest, MenuRemoveUsesTheIndexItsMenuCarries)
{
    LinkRig rig(QStringLiteral("‸A [link](https://a.org)."));
    // Index 0 is in front of the link, so there is nothing to remove and the result is false.
    EXPECT_FALSE(rig.editing.removeLinkFromMenu(0));
    // An index from a menu built on a longer text stays inside this one.
    EXPECT_FALSE(rig.editing.removeLinkFromMenu(500));
    EXPECT_TRUE(rig.editing.removeLinkFromMenu(4));
    EXPECT_EQ(rig.surface.written(), QStringLiteral("A ⟦link⟧."));
}

TEST(LinkEditingTest, OpenButtonOpensTheStyledLinkOrTheAddress)
{
    LinkRig rig(QStringLiteral("A [li‸nk](https://a.org)."));
    rig.editing.editLink();
    rig.popup().openButton()->click();
    // The surface now reports a link on position 3, the first letter of the words. The button
    // prefers it to the address in the Markdown, which it opened the first time.
    rig.surface.links[3] = QStringLiteral("https://styled.org");
    rig.editing.editLink();
    rig.popup().openButton()->click();
    EXPECT_EQ(rig.opener.opened,
        (QList<QUrl>{QUrl(QStringLiteral("https://a.org")), QUrl(QStringLiteral("https://styled.org"))}));
    EXPECT_EQ(rig.surface.history.size(), 0u);
}

TEST(LinkEditingTest, OpeningHandsOverOnlyWhatIsSafe)
{
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("launcher.desktop"));
    const QString program = folder.filePath(QStringLiteral("program"));
    for (const QString& path : {entry, program}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // Set after the writing, because these permissions take away the owner's right to write.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const QString named = folder.filePath(QStringLiteral("notes.txt"));
    // A harmless name that points to the desktop entry: judging by the name alone would let it
    // through, so the link has to be followed to its target.
    ASSERT_TRUE(QFile::link(entry, named));

    LinkRig rig(QStringLiteral("‸"));
    for (const QString& path : {entry, program, named})
        rig.editing.open(QUrl::fromLocalFile(path));
    // Programs and desktop entries are refused with a beep each, and without a question that could
    // let them through.
    EXPECT_TRUE(rig.opener.opened.isEmpty());
    EXPECT_EQ(rig.surface.beeps, 3);
    EXPECT_TRUE(rig.alerts.asked.isEmpty());

    // An address without a scheme is dropped silently, so the count of beeps stays at 3.
    rig.editing.open(QUrl(QStringLiteral("no address at all")));
    EXPECT_TRUE(rig.opener.opened.isEmpty());
    EXPECT_EQ(rig.surface.beeps, 3);

    rig.editing.open(QUrl(QStringLiteral("https://a.org")));
    rig.editing.open(QUrl(QStringLiteral("mailto:ann@example.org")));
    // Web and mail addresses go straight to the opener; the single question counted further down
    // comes from the custom scheme.
    EXPECT_EQ(rig.opener.opened.size(), 2);

    // Other schemes need the user's consent, and the question has to show the full address. With
    // answer 1 the opener still holds two addresses; with 0 the third arrives.
    rig.editing.open(QUrl(QStringLiteral("custom-app:do-something")));
    ASSERT_EQ(rig.alerts.asked.size(), 1);
    EXPECT_TRUE(rig.alerts.asked.front().contains(QStringLiteral("custom-app:do-something")));
    EXPECT_EQ(rig.opener.opened.size(), 2);
    rig.alerts.answer = 0;
    rig.editing.open(QUrl(QStringLiteral("custom-app:do-something")));
    EXPECT_EQ(rig.opener.opened.back(), QUrl(QStringLiteral("custom-app:do-something")));
}

TEST(LinkEditingTest, NothingOpensWithoutTheView)
{
    LinkRig rig(QStringLiteral("A [link‸](https://a.org)."));
    rig.surface.viewAlive = false;
    rig.editing.editLink();
    EXPECT_EQ(rig.editing.popup(), nullptr);
    // Index 4 lies in the link, so it is the missing view alone that makes the removal fail.
    EXPECT_FALSE(rig.editing.removeLinkFromMenu(4));
}

TEST(LinkEditingTest, PictureOfTheEditorOnAnExistingLink)
{
    LinkRig rig(QStringLiteral("See [wo‸rds](https://a.org \"T\") here."));
    rig.editing.editLink();
    // Passes once the image is saved; what it shows isn't checked.
    EXPECT_TRUE(rig.popup().grab().save(test::outputPath(QStringLiteral("link-editor-existing.png"))));
}

} // namespace
} // namespace bw
