/*
 * Builds one of two sets of controls, for Markdown or for a screenplay, and keeps it in step with
 * the controller. A click calls the controller directly; state comes back through the controller's
 * change signals to follow(), which reads it afresh and hands it to the controls. When the
 * screenplay mode changes, build() throws the whole set away and makes the other. The lists of
 * controls are plain pointers into m_content, so they are emptied and refilled together with it.
 */
#include "editor/format/TextFormatPopover.h"

#include "editor/coordinator/EditorController.h"
#include "editor/format/BlockStyleRow.h"
#include "editor/format/ElementRow.h"
#include "editor/format/HighlightColourMenu.h"
#include "editor/format/InlineActionButton.h"
#include "editor/format/InlineStyleButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace bw {

namespace {

using MarkdownCommands::InlineStyle;

constexpr int inset = 8;
constexpr int spacing = 2;

// The stretch at the front is half of the centring: centre() adds its twin at the end, and the two
// share the spare width equally. So centre() has to come after the last control is added.
QHBoxLayout* row()
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    return layout;
}

void centre(QHBoxLayout* layout)
{
    layout->addStretch();
}

QVBoxLayout* stack()
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

// Keys that change the text, as the writer would go on typing.
bool types(const QKeyEvent& event)
{
    // Shift is not tested, so a capital letter still counts as typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        // Tab and Escape carry control characters and arrow keys carry no text, so they fail here
        // and stay with the popover.
        return !event.text().isEmpty() && event.text().front().isPrint();
    }
}

} // namespace

TextFormatPopover::TextFormatPopover(EditorController* editor, QWidget* textView, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_editor(editor)
    , m_textView(textView)
{
    // Closing only hides the popover, so the same object and its controls can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(fixedWidth);
    // build() reaches this layout through layout(), so it has to be installed before the first
    // call.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
    // Without a controller the Markdown controls are still built, but no state reaches them and
    // their clicks do nothing.
    if (editor) {
        connect(editor, &EditorController::isScreenplayChanged, this, &TextFormatPopover::build);
        // The signals can share one loop because their member pointers have the same type. None
        // needs a slot of its own, since follow() reads all the state again.
        for (const auto changed : {&EditorController::inlineStylesChanged, &EditorController::commentActionChanged,
                 &EditorController::blockStyleChanged, &EditorController::screenplayStyleChanged,
                 &EditorController::screenplayExtrasChanged})
            connect(editor, changed, this, &TextFormatPopover::follow);
    }
}

void TextFormatPopover::build()
{
    // These pointers lead to controls that die with m_content below. Any left behind would be used
    // after deletion by the follow() call at the end.
    m_styleButtons.clear();
    m_commentButton = nullptr;
    m_blockRows.clear();
    m_elementRows.clear();
    m_extraRows.clear();
    // Deleting the widget also takes it out of the layout and destroys its controls with their
    // connections. On the first run the pointer is null and this does nothing.
    delete m_content;
    m_content = m_editor && m_editor->isScreenplay() ? screenplay() : markdown();
    layout()->addWidget(m_content);
    // New controls start unmarked, and no signal need come soon, so the state is read at once.
    follow();
    // The width is fixed, so this fits the height to the set just built.
    adjustSize();
}

// Setting the layout on the box makes the box the parent of the widgets already in it. That is why
// the controls can be created without a parent; the box in turn gets its parent when the caller
// adds it to a layout.
QWidget* TextFormatPopover::group(QLayout* content)
{
    auto* box = new QWidget;
    content->setContentsMargins(inset, inset, inset, inset);
    box->setLayout(content);
    return box;
}

// Also enters the button in m_styleButtons, which is how follow() reaches it, so it should be
// called only while a set is being built. The controller is checked at each click, as it may have
// been destroyed since.
InlineStyleButton* TextFormatPopover::styleButton(InlineStyle style)
{
    auto* button = new InlineStyleButton(style);
    connect(button, &QAbstractButton::clicked, this, [this, style] {
        if (m_editor)
            m_editor->toggle(style);
    });
    m_styleButtons.push_back(button);
    return button;
}

// The button is entered in no list; a caller that has to update it later keeps the returned
// pointer, as is done for Comment.
InlineActionButton* TextFormatPopover::actionButton(
    const QString& title, const QString& symbol, void (EditorController::*action)())
{
    auto* button = new InlineActionButton(title, symbol);
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        if (m_editor)
            (m_editor->*action)();
    });
    return button;
}

QWidget* TextFormatPopover::markdown()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QVBoxLayout* rows = stack();
    QHBoxLayout* styles = row();
    for (const InlineStyle style : MarkdownCommands::allInlineStyles)
        styles->addWidget(styleButton(style));
    // This one is handed the controller itself and is in none of the lists that follow() walks.
    styles->addWidget(new HighlightColourMenu(m_editor));
    centre(styles);
    QHBoxLayout* inserts = row();
    inserts->addWidget(actionButton(QStringLiteral("Link"), QStringLiteral("link"), &EditorController::editLink));
    inserts->addWidget(
        actionButton(QStringLiteral("Code"), QStringLiteral("curlybraces"), &EditorController::insertCode));
    inserts->addWidget(actionButton(
        QStringLiteral("Footnote"), QStringLiteral("textformat.superscript"), &EditorController::insertFootnote));
    // Kept in a member because it is the one insertion that follow() enables and disables.
    m_commentButton = actionButton(QStringLiteral("Comment"), QStringLiteral("text.bubble"), &EditorController::comment);
    inserts->addWidget(m_commentButton);
    centre(inserts);
    QHBoxLayout* more = row();
    more->addWidget(actionButton(QStringLiteral("Divider"), QStringLiteral("minus"), &EditorController::insertDivider));
    more->addWidget(
        actionButton(QStringLiteral("Media"), QStringLiteral("photo.badge.plus"), &EditorController::insertMedia));
    centre(more);
    for (QHBoxLayout* line : {styles, inserts, more})
        rows->addLayout(line);
    layout->addWidget(group(rows));
    layout->addWidget(divider());

    QVBoxLayout* blocks = stack();
    for (const MarkdownCommands::BlockStyle style : MarkdownCommands::allBlockStyles) {
        auto* blockRow = new BlockStyleRow(style);
        connect(blockRow, &QAbstractButton::clicked, this, [this, style] {
            if (m_editor)
                m_editor->setBlockStyle(style);
        });
        m_blockRows.push_back(blockRow);
        blocks->addWidget(blockRow);
    }
    layout->addWidget(group(blocks));
    return content;
}

// Leaves m_commentButton null and m_blockRows empty, which follow() allows for. Underline is a
// plain action button here, so unlike bold and italic it shows no state.
QWidget* TextFormatPopover::screenplay()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* styles = row();
    styles->addWidget(styleButton(InlineStyle::bold));
    styles->addWidget(styleButton(InlineStyle::italic));
    styles->addWidget(
        actionButton(QStringLiteral("Underline"), QStringLiteral("underline"), &EditorController::toggleUnderline));
    centre(styles);
    layout->addWidget(group(styles));
    layout->addWidget(divider());

    QVBoxLayout* elements = stack();
    for (const ScreenplayElementStyle style : allScreenplayElementStyles) {
        auto* elementRow = new ElementRow(style);
        connect(elementRow, &QAbstractButton::clicked, this, [this, style] {
            if (m_editor)
                m_editor->setScreenplayElement(style);
        });
        // The style is stored beside its row, as follow() compares against the pair and does not
        // ask the row.
        m_elementRows.emplace_back(elementRow, style);
        elements->addWidget(elementRow);
    }
    layout->addWidget(group(elements));
    layout->addWidget(divider());

    QVBoxLayout* extras = stack();
    for (const ScreenplayExtra extra : allScreenplayExtras) {
        auto* extraRow = new ElementRow(extra);
        // Extras toggle independently, so several rows can be selected together, whereas at most
        // one element row matches the controller's style.
        connect(extraRow, &QAbstractButton::clicked, this, [this, extra] {
            if (m_editor)
                m_editor->toggleScreenplay(extra);
        });
        m_extraRows.emplace_back(extraRow, extra);
        extras->addWidget(extraRow);
    }
    layout->addWidget(group(extras));
    return content;
}

// Safe to call for either set, since the lists of the set not built are empty. With the controller
// gone, every mark is cleared and Comment is disabled.
void TextFormatPopover::follow()
{
    EditorController* editor = m_editor;
    for (InlineStyleButton* button : m_styleButtons)
        button->setActive(editor && editor->inlineStyles().contains(button->style()));
    if (m_commentButton)
        m_commentButton->setEnabled(editor && editor->commentAction() != EditorController::CommentAction::none);
    for (BlockStyleRow* blockRow : m_blockRows)
        blockRow->setSelected(editor && editor->blockStyle() == blockRow->style());
    for (const auto& [elementRow, style] : m_elementRows)
        elementRow->setSelected(editor && editor->screenplayStyle() == style);
    for (const auto& [extraRow, extra] : m_extraRows)
        extraRow->setSelected(editor && editor->screenplayExtras().contains(extra));
}

void TextFormatPopover::keyPressEvent(QKeyEvent* event)
{
    // Other keys get the default handling, which for a popup includes closing on Escape.
    if (!m_textView || !types(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    QWidget* target = m_textView;
    // An open popup holds the keyboard, so it is closed before the text view's window is activated
    // and focused; later keys then go straight to the view.
    close();
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    // The press is repeated as a new event for the view, so the key that closed the popover is not
    // lost. sendEvent() returns only after delivery, so an event on the stack is enough.
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
        ushort(event->count()));
    QApplication::sendEvent(target, &typed);
}

} // namespace bw
