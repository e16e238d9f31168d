/*
 * Builds a menu holding two sets of items, Markdown and screenplay, and shows one set at a time.
 * Both sets are made once in the constructor; after that follow() alone decides what is visible,
 * enabled, ticked and how the comment item reads. It runs at the end of construction, on the
 * controller's change signals, after an item has fired and once the controller is destroyed. Items
 * reach the controller through m_controller, which turns null when the controller goes.
 */
#include "editor/format/FormatMenu.h"

#include "editor/coordinator/EditorController.h"

namespace bw {

namespace {

using MarkdownCommands::BlockStyle;
using MarkdownCommands::InlineStyle;

// Qt takes Qt::CTRL as the Command key on macOS and as Control elsewhere.
QKeySequence command(int key)
{
    return QKeySequence(Qt::CTRL | key);
}

QKeySequence shiftCommand(int key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

} // namespace

FormatMenu::FormatMenu(EditorController* controller, QWidget* parent)
    : QMenu(QStringLiteral("Format"), parent)
    , m_controller(controller)
{
    addMarkdownItems();
    addScreenplayItems();
    if (controller) {
        // The braced list compiles only while these signals share one signature, so a signal with
        // other arguments needs a connect of its own.
        for (const auto changed : {&EditorController::isScreenplayChanged, &EditorController::blockStyleChanged,
                 &EditorController::commentActionChanged, &EditorController::screenplayExtrasChanged,
                 &EditorController::canInsertTitlePageChanged})
            connect(controller, changed, this, &FormatMenu::follow);
        // Queued, so that follow() runs from the event loop after the controller's destructor has
        // finished. m_controller is null by then and the menu takes its state without a
        // controller.
        connect(controller, &QObject::destroyed, this, &FormatMenu::follow, Qt::QueuedConnection);
    }
    // Has to come after both sets are built, since follow() uses m_markAsChecked, m_comment and
    // the other kept actions without checking them for null.
    follow();
}

// The menu owns the action; the set and the kept member pointers only refer to it. An empty key
// leaves the item without a shortcut.
QAction* FormatMenu::item(std::vector<QAction*>& set, const QString& title, const QKeySequence& key, Run run)
{
    QAction* action = addAction(title);
    action->setShortcut(key);
    // The controller as it is when the item fires, not as it was when the menu was made.
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        if (m_controller)
            run(*m_controller);
        // Clicking a checkable item flips its tick by itself. This puts the tick back to what the
        // controller reports, in case the action changed nothing.
        follow();
    });
    set.push_back(action);
    return action;
}

// Separators join the set too, so they are hidden together with the items around them.
void FormatMenu::separator(std::vector<QAction*>& set)
{
    set.push_back(addSeparator());
}

void FormatMenu::addMarkdownItems()
{
    auto& set = m_markdown;
    const auto block = [&](const QString& title, BlockStyle style, const QKeySequence& key) {
        // The style is captured by value because this inner function is stored in the action and
        // outlives the call that made it.
        item(set, title, key, [style](EditorController& c) { c.setBlockStyle(style); });
    };
    const auto inlineStyle = [&](const QString& title, InlineStyle style, const QKeySequence& key) {
        item(set, title, key, [style](EditorController& c) { c.toggle(style); });
    };
    block(QStringLiteral("Title"), BlockStyle::title, shiftCommand(Qt::Key_T));
    block(QStringLiteral("Heading"), BlockStyle::heading, shiftCommand(Qt::Key_H));
    block(QStringLiteral("Subheading"), BlockStyle::subheading, shiftCommand(Qt::Key_J));
    block(QStringLiteral("Body"), BlockStyle::body, shiftCommand(Qt::Key_B));
    item(set, QStringLiteral("Code"), shiftCommand(Qt::Key_M), [](EditorController& c) { c.insertCode(); });
    separator(set);
    block(QStringLiteral("Bulleted List"), BlockStyle::bulleted, shiftCommand(Qt::Key_7));
    block(QStringLiteral("Numbered List"), BlockStyle::numbered, shiftCommand(Qt::Key_9));
    block(QStringLiteral("Checklist"), BlockStyle::checklist, shiftCommand(Qt::Key_L));
    // Kept in a member because follow() enables it by the current block style, apart from the rest
    // of the set.
    m_markAsChecked = item(set, QStringLiteral("Mark as Checked"), shiftCommand(Qt::Key_U),
        [](EditorController& c) { c.toggleChecked(); });
    block(QStringLiteral("Block Quote"), BlockStyle::quote, command(Qt::Key_Apostrophe));
    separator(set);
    inlineStyle(QStringLiteral("Bold"), InlineStyle::bold, command(Qt::Key_B));
    inlineStyle(QStringLiteral("Italic"), InlineStyle::italic, command(Qt::Key_I));
    inlineStyle(QStringLiteral("Strikethrough"), InlineStyle::strikethrough, {});
    inlineStyle(QStringLiteral("Highlight"), InlineStyle::highlight, shiftCommand(Qt::Key_E));
    separator(set);
    item(set, QStringLiteral("Link"), command(Qt::Key_K), [](EditorController& c) { c.editLink(); });
    item(set, QStringLiteral("Footnote"), {}, [](EditorController& c) { c.insertFootnote(); });
    item(set, QStringLiteral("Divider"), {}, [](EditorController& c) { c.insertDivider(); });
    item(set, QStringLiteral("Media\u2026"), {}, [](EditorController& c) { c.insertMedia(); });
    separator(set);
    m_comment = item(set, QStringLiteral("Comment\u2026"), shiftCommand(Qt::Key_K), [](EditorController& c) { c.comment(); });
    m_resolveComment
        = item(set, QStringLiteral("Resolve Comment"), {}, [](EditorController& c) { c.resolveComment(); });
}

void FormatMenu::addScreenplayItems()
{
    auto& set = m_screenplay;
    // The bw:: is needed: inside this class a bare title would find QMenu::title() instead of the
    // free function.
    for (const ScreenplayElementStyle style : allScreenplayElementStyles)
        item(set, bw::title(style), {}, [style](EditorController& c) { c.setScreenplayElement(style); });
    separator(set);
    item(set, QStringLiteral("Bold"), command(Qt::Key_B), [](EditorController& c) { c.toggle(InlineStyle::bold); });
    item(set, QStringLiteral("Italic"), command(Qt::Key_I),
        [](EditorController& c) { c.toggle(InlineStyle::italic); });
    item(set, QStringLiteral("Underline"), command(Qt::Key_U), [](EditorController& c) { c.toggleUnderline(); });
    separator(set);
    for (const ScreenplayExtra extra : allScreenplayExtras) {
        // The page break is an insertion rather than a state, so it gets a separator and a
        // shortcut but no tick, and it stays out of m_extraToggles.
        if (extra == ScreenplayExtra::pageBreak) {
            separator(set);
            item(set, bw::title(extra), command(Qt::Key_Return), [extra](EditorController& c) { c.toggleScreenplay(extra); });
            continue;
        }
        QAction* toggle
            = item(set, bw::title(extra), {}, [extra](EditorController& c) { c.toggleScreenplay(extra); });
        toggle->setCheckable(true);
        m_extraToggles.emplace_back(toggle, extra);
    }
    m_titlePage = item(set, QStringLiteral("Title Page"), {}, [](EditorController& c) { c.insertTitlePage(); });
}

void FormatMenu::follow()
{
    EditorController* controller = m_controller;
    const bool screenplay = controller && controller->isScreenplay();
    for (QAction* action : m_markdown) {
        action->setVisible(!screenplay);
        // Enables the whole set at once, so the narrower rules for single items further down must
        // come after this loop or they would be overwritten.
        action->setEnabled(controller != nullptr);
    }
    for (QAction* action : m_screenplay)
        action->setVisible(screenplay);
    // Nothing below can be asked without a controller. The comment item's text is put back first,
    // as it may still read as a reply.
    if (!controller) {
        m_comment->setText(QStringLiteral("Comment\u2026"));
        return;
    }
    using CommentAction = EditorController::CommentAction;
    const CommentAction comment = controller->commentAction();
    m_markAsChecked->setEnabled(controller->blockStyle() == BlockStyle::checklist);
    // On an existing comment the action is reply: this item stays enabled under its reply title
    // and Resolve Comment is enabled too. With none, both are disabled.
    m_comment->setEnabled(comment != CommentAction::none);
    m_comment->setText(comment == CommentAction::reply ? QStringLiteral("Reply to Comment\u2026")
                                                       : QStringLiteral("Comment\u2026"));
    m_resolveComment->setEnabled(comment == CommentAction::reply);
    // setChecked() does not emit triggered, so updating the ticks does not run the items' actions.
    for (const auto& [toggle, extra] : m_extraToggles)
        toggle->setChecked(controller->screenplayExtras().contains(extra));
    m_titlePage->setEnabled(controller->canInsertTitlePage());
}

} // namespace bw
