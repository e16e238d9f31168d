/*
 * Builds a checkbox with an optional caption stacked under it; the box carries no text of its own,
 * since the title is for the form's label and for screen readers.
 */
#include "app/settings/SwitchRow.h"

#include "app/settings/Caption.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace bw {

SwitchRow::SwitchRow(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_switch(new QCheckBox(this))
{
    // "Autocomplete\nand autocorrect:" becomes "Autocomplete and autocorrect" when spoken.
    m_switch->setAccessibleName(QString(title).remove(u':').replace(u'\n', u' '));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(3);
    stack->addWidget(m_switch, 0, Qt::AlignLeading);
    if (!caption.isEmpty())
        stack->addWidget(new Caption(caption, this));
}

} // namespace bw
