/*
 * Builds and runs the popup in which a comment or a reply is typed. The constructor lays out the
 * rows the model calls for; after that, typing flows from the fields into the model, whose change
 * signals come back to switch the confirm button on or off. Return, from either key handler, and
 * the confirm button meet in commit, while Resolve, Cancel and Escape call the model's actions
 * directly. Nothing here touches the document except through those actions.
 */
#include "editor/popups/CommentEditor.h"

#include "editor/popups/CommentEditorModel.h"
#include "editor/popups/EditingPopup.h"
#include "editor/popups/EntryView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

constexpr int popupWidth = 320;
constexpr int rowSpacing = 12;
constexpr int entrySpacing = 12;
constexpr int listHeightLimit = 220;
constexpr int fewestLines = 3;
constexpr int mostLines = 8;

// Key_Enter is the numeric keypad's key, so both ways of pressing Return submit.
bool isReturn(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Word-wrapped comments grow taller as the column narrows, so the height is asked for at the real
// width; the size hint serves only a layout whose height doesn't depend on its width.
int listHeight(QLayout& entries, int width)
{
    return entries.hasHeightForWidth() ? entries.totalHeightForWidth(width) : entries.totalSizeHint().height();
}

} // namespace

CommentEditor::CommentEditor(CommentEditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_model(&model)
{
    QVBoxLayout* rows = EditingPopup::setUp(*this, popupWidth, rowSpacing);

    if (model.isReply()) {
        auto* list = new QWidget;
        auto* entries = new QVBoxLayout(list);
        entries->setContentsMargins(0, 0, 0, 0);
        entries->setSpacing(entrySpacing);
        for (const CommentThreads::Entry& entry : model.entries())
            entries->addWidget(new EntryView(entry, locale(), list));
        m_entries = new QScrollArea(this);
        m_entries->setFrameShape(QFrame::NoFrame);
        m_entries->setWidgetResizable(true);
        m_entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_entries->setWidget(list);
        // The list gets 320 - 2 * 16 = 288 px of width. Comments needing 150 px of height get
        // exactly that and no bar; those needing 400 px get 220 and a bar.
        const int content = listHeight(*entries, popupWidth - 2 * EditingPopup::margin);
        // The scroll bar shows only when the comments need it, and then narrows them.
        const bool scrolls = content > listHeightLimit;
        m_entries->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_entries->setFixedHeight(scrolls ? listHeightLimit : content);
        rows->addWidget(m_entries);
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        rows->addWidget(divider);
    }
    if (model.asksForName()) {
        m_name = new QLineEdit(model.name(), this);
        m_name->setPlaceholderText(QStringLiteral("Your name"));
        connect(m_name, &QLineEdit::textEdited, &model, &CommentEditorModel::setName);
        connect(&model, &CommentEditorModel::nameChanged, this, &CommentEditor::updateConfirm);
        rows->addWidget(m_name);
    }
    const QString confirmTitle = model.isReply() ? QStringLiteral("Reply") : QStringLiteral("Comment");
    m_text = new QPlainTextEdit(this);
    m_text->setPlaceholderText(confirmTitle);
    m_text->setTabChangesFocus(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->installEventFilter(this);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_model)
            m_model->setText(m_text->toPlainText());
        fitTextField();
    });
    // updateConfirm uses m_confirm, which is created further down, so nothing before that point
    // may change the model's text or name.
    connect(&model, &CommentEditorModel::textChanged, this, &CommentEditor::updateConfirm);
    rows->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    if (model.isReply()) {
        m_resolve = new QPushButton(QStringLiteral("Resolve"), this);
        m_resolve->setToolTip(QStringLiteral("Remove these comments and keep the words (Undo brings them back)"));
        connect(m_resolve, &QPushButton::clicked, this, [this] {
            if (m_model)
                m_model->onResolve();
        });
        buttons->addWidget(m_resolve);
    }
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_confirm = new QPushButton(confirmTitle, this);
    m_confirm->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->onCancel();
    });
    connect(m_confirm, &QPushButton::clicked, this, &CommentEditor::commit);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    rows->addLayout(buttons);
    // No change signal has fired yet, so the field's height and the button's state are set once by
    // hand.
    fitTextField();
    updateConfirm();
}

void CommentEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_name)
        m_name->setFocus(Qt::PopupFocusReason);
    else
        m_text->setFocus(Qt::PopupFocusReason);
}

// Keys the focused child leaves unhandled arrive here, such as Return in the name field.
void CommentEditor::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(*event)) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_model)
            m_model->onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sees the text field's keys before the field does; returning true keeps a submitting Return from
// also breaking the line.
bool CommentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isReturn(*key) && !key->modifiers().testFlag(Qt::ShiftModifier)) {
            commit();
            return true;
        }
        if (isReturn(*key)) {
            // The newline starts a new text block, which fitTextField then counts as a line.
            m_text->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommentEditor::commit()
{
    // Return gets here even while the confirm button is disabled, so the check is repeated.
    if (m_model && m_model->canCommit())
        m_model->onCommit(*m_model);
}

void CommentEditor::updateConfirm()
{
    m_confirm->setEnabled(m_model && m_model->canCommit());
}

// Counts lines as laid out: a wrapped paragraph counts as several, and an empty one, or one
// without a layout, as one. Two lines still give the height of 3, and twelve give the height of 8
// with scrolling.
void CommentEditor::fitTextField()
{
    int lines = 0;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, fewestLines, mostLines);
    const QMargins frame = m_text->contentsMargins();
    const int height = lines * m_text->fontMetrics().lineSpacing() + frame.top() + frame.bottom()
        + 2 * int(m_text->document()->documentMargin());
    if (m_text->height() != height) {
        m_text->setFixedHeight(height);
        // Before the first show there is no need, as EditingPopup::show sizes the popup itself.
        if (isVisible())
            adjustSize();
    }
}

} // namespace bw
