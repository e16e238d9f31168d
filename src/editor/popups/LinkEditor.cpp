/*
 * Builds the link popup's widgets from a model and sends everything the writer does back to that
 * model. Typing in a field goes to the model's setters, the model's addressChanged then brings the
 * confirm button up to date, and buttons and keys end in the model's action functions. The fields
 * are filled once, at construction, so a later change made to the model from elsewhere does not
 * appear in them.
 */
#include "editor/popups/LinkEditor.h"

#include "commands/LinkCommands.h"
#include "editor/popups/EditingPopup.h"
#include "editor/popups/LinkEditorModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

namespace {

constexpr int popupWidth = 400;
constexpr int rowSpacing = 16;

} // namespace

LinkEditor::LinkEditor(LinkEditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_model(&model)
{
    QVBoxLayout* rows = EditingPopup::setUp(*this, popupWidth, rowSpacing);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Without this row m_words stays null, so later uses of the field have to test for it.
    if (model.asksForWords()) {
        m_words = new QLineEdit(model.words(), this);
        form->addRow(QStringLiteral("Text:"), m_words);
        connect(m_words, &QLineEdit::textEdited, &model, &LinkEditorModel::setWords);
    }
    m_address = new QLineEdit(model.address(), this);
    form->addRow(QStringLiteral("Link:"), m_address);
    connect(m_address, &QLineEdit::textEdited, &model, &LinkEditorModel::setAddress);
    connect(&model, &LinkEditorModel::addressChanged, this, &LinkEditor::updateConfirm);
    rows->addLayout(form);

    auto* buttons = new QHBoxLayout;
    if (model.isExisting()) {
        m_remove = new QPushButton(QStringLiteral("Remove Link"), this);
        m_open = new QPushButton(QStringLiteral("Open"), this);
        m_open->setToolTip(QStringLiteral("Open the link (Ctrl-click a link to open it directly)"));
        // The button handlers test m_model, a QPointer that turns null when the model is
        // destroyed.
        connect(m_remove, &QPushButton::clicked, this, [this] {
            if (m_model)
                m_model->onRemove();
        });
        connect(m_open, &QPushButton::clicked, this, [this] {
            if (m_model)
                m_model->onOpen();
        });
        buttons->addWidget(m_remove);
        buttons->addWidget(m_open);
    }
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_confirm = new QPushButton(model.isExisting() ? QStringLiteral("Update") : QStringLiteral("Add Link"), this);
    // Outside a QDialog a default button does not get the Return pressed in a field; keyPressEvent
    // takes care of that key.
    m_confirm->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->onCancel();
    });
    connect(m_confirm, &QPushButton::clicked, this, &LinkEditor::commit);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    rows->addLayout(buttons);
    // addressChanged comes only with a change, so the button's state for the prefilled address has
    // to be set here, once m_confirm exists.
    updateConfirm();
}

void LinkEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus goes to the first thing still to be typed: the words when their field exists and is
    // empty, else the address.
    if (m_words && m_words->text().isEmpty())
        m_words->setFocus(Qt::PopupFocusReason);
    else
        m_address->setFocus(Qt::PopupFocusReason);
}

void LinkEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit();
        return;
    // QWidget would close a popup on Escape by itself; handling the key here lets onCancel hear of
    // it.
    case Qt::Key_Escape:
        if (m_model)
            m_model->onCancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LinkEditor::commit()
{
    // Return gets here even while the confirm button is disabled, so the address is tested again.
    if (m_model && MarkdownCommands::typedAddress(m_model->address()))
        m_model->onCommit(*m_model);
}

void LinkEditor::updateConfirm()
{
    m_confirm->setEnabled(m_model && MarkdownCommands::typedAddress(m_model->address()).has_value());
}

} // namespace bw
