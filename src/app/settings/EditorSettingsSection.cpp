/*
 * Builds a form whose controls are tied to keys in the user defaults through SettingsBinding. The
 * section itself keeps only pointers to its widgets; the settings are read from the defaults by a
 * function handed over with each binding. The bindings are made once, in the constructor, and the
 * defaults are also captured by reference, so they must outlive the section.
 */
#include "app/settings/EditorSettingsSection.h"

#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "platform/UserDefaults.h"
#include "settings/EditorSettings.h"
#include "settings/InterfaceKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bw {

EditorSettingsSection::EditorSettingsSection(UserDefaults& defaults, const QString& fullName, QWidget* parent)
    : QWidget(parent)
    , m_typewriter(new SwitchRow(QStringLiteral("Typewriter scrolling:"),
          QStringLiteral("Keeps the line you are writing on in the middle of the window."), this))
    , m_focus(new SwitchRow(QStringLiteral("Focus highlighting:"),
          QStringLiteral("Fades every paragraph except the one you are working on."), this))
    , m_promptSwitch(new QCheckBox(this))
    , m_prompt(new QLineEdit(this))
    , m_author(new QLineEdit(this))
{
    using SettingsBinding::bindSwitch;
    using SettingsBinding::bindText;
    auto* form = new QFormLayout(this);
    // The title goes into the form's label column by itself, so it lines up with the labels of the
    // other rows.
    form->addRow(m_typewriter->title(), m_typewriter);
    form->addRow(m_focus->title(), m_focus);
    bindSwitch(m_typewriter->toggle(), defaults, InterfaceKeys::typewriterScrolling,
        InterfaceKeys::isTypewriterScrollingOn);
    bindSwitch(m_focus->toggle(), defaults, InterfaceKeys::focusHighlighting, InterfaceKeys::isFocusHighlightingOn);

    auto* prompt = new QVBoxLayout;
    prompt->setSpacing(6);
    // The alignment keeps the check box at its own width instead of stretching it across the
    // column.
    prompt->addWidget(m_promptSwitch, 0, Qt::AlignLeading);
    prompt->addWidget(m_prompt);
    form->addRow(QStringLiteral("Writing prompt:"), prompt);
    // The check box has no text, and a form label gets no buddy when its field is a layout, so
    // both controls need names for screen readers.
    m_promptSwitch->setAccessibleName(QStringLiteral("Writing prompt"));
    m_prompt->setAccessibleName(QStringLiteral("Writing prompt text"));
    bindSwitch(m_promptSwitch, defaults, EditorSettings::promptEnabledKey,
        [](const UserDefaults& d) { return EditorSettings::read(d).writingPromptEnabled; });
    bindText(m_prompt, defaults, EditorSettings::promptKey, [](const UserDefaults& d) { return EditorSettings::read(d).writingPrompt; });
    // Tied to the stored key rather than to the check box. Switch and text have separate keys, so
    // switching the prompt off disables the field without clearing its text.
    SettingsBinding::follow(m_prompt, defaults, {EditorSettings::promptEnabledKey},
        [this, &defaults] { m_prompt->setEnabled(EditorSettings::read(defaults).writingPromptEnabled); });

    m_author->setPlaceholderText(fullName);
    m_author->setAccessibleName(QStringLiteral("Name on comments"));
    form->addRow(QStringLiteral("Name on comments:"), m_author);
    // With no name stored the reader gives an empty string, which lets the placeholder show.
    bindText(m_author, defaults, InterfaceKeys::commentAuthor,
        [](const UserDefaults& d) { return d.stringForKey(InterfaceKeys::commentAuthor).value_or(QString()); });
}

} // namespace bw
