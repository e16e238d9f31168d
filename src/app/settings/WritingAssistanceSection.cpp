/*
 * Builds four switch rows and binds each to its own key in the user defaults. A row is put
 * together from three parallel lists, its texts, its EditorSettings field and its entry in
 * SprintKeys::writingAssistanceSettings, so all three must keep the same order or a switch would
 * show one setting and store another.
 */
#include "app/settings/WritingAssistanceSection.h"

#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "settings/EditorSettings.h"
#include "settings/SprintKeys.h"

#include <QFormLayout>

namespace bw {

WritingAssistanceSection::WritingAssistanceSection(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
{
    const QString unavailable = QStringLiteral("Not available on this system");
    const std::array<std::pair<QString, QString>, 4> rows{{
        {QStringLiteral("Siri AI:"), unavailable},
        {QStringLiteral("Spell check:"), {}},
        {QStringLiteral("Grammar check:"), unavailable},
        {QStringLiteral("Autocomplete\nand autocorrect:"), {}},
    }};
    const std::array<bool EditorSettings::*, 4> fields{&EditorSettings::writingToolsEnabled,
        &EditorSettings::spellingEnabled, &EditorSettings::grammarEnabled, &EditorSettings::autocompleteEnabled};
    auto* form = new QFormLayout(this);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_rows[i] = new SwitchRow(rows[i].first, rows[i].second, this);
        form->addRow(m_rows[i]->title(), m_rows[i]);
        // Copied so that the closure, which outlives this constructor, does not refer to the local
        // array.
        const auto field = fields[i];
        SettingsBinding::bindSwitch(m_rows[i]->toggle(), defaults, SprintKeys::writingAssistanceSettings[i],
            [field](const UserDefaults& d) { return EditorSettings::read(d).*field; });
    }
}

} // namespace bw
