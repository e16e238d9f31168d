/*
 * Takes a snapshot of the editor's settings from a defaults store and tells whether a key belongs
 * to it. read() passes each member's initialiser as the fallback for its key, so the struct is the
 * one place where defaults are set. A setting added to read() needs its key in isEditorKey() too,
 * or that test will not recognise it.
 */
#include "settings/EditorSettings.h"

#include "platform/UserDefaults.h"

namespace bw {

namespace {

const QString writingToolsKey = QStringLiteral("writingToolsEnabled");
const QString spellingKey = QStringLiteral("spellingEnabled");
const QString grammarKey = QStringLiteral("grammarEnabled");
const QString autocompleteKey = QStringLiteral("autocompleteEnabled");

// A stored value of another type, such as the number 1, gives the fallback and is not converted,
// unlike in SprintKeys::flag().
bool boolOr(const UserDefaults& defaults, const QString& key, bool fallback)
{
    const QVariant value = defaults.objectForKey(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

} // namespace

EditorSettings EditorSettings::read(const UserDefaults& defaults)
{
    EditorSettings settings;
    settings.writingToolsEnabled = boolOr(defaults, writingToolsKey, settings.writingToolsEnabled);
    settings.spellingEnabled = boolOr(defaults, spellingKey, settings.spellingEnabled);
    settings.grammarEnabled = boolOr(defaults, grammarKey, settings.grammarEnabled);
    settings.autocompleteEnabled = boolOr(defaults, autocompleteKey, settings.autocompleteEnabled);
    settings.writingPromptEnabled = boolOr(defaults, EditorSettings::promptEnabledKey, settings.writingPromptEnabled);
    settings.writingPrompt = defaults.stringForKey(EditorSettings::promptKey).value_or(settings.writingPrompt);
    return settings;
}

bool EditorSettings::isEditorKey(const QString& key)
{
    return key == writingToolsKey || key == spellingKey || key == grammarKey || key == autocompleteKey
        || key == EditorSettings::promptEnabledKey || key == EditorSettings::promptKey;
}

} // namespace bw
