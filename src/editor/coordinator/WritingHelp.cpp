/*
 * Switches a fixed group of boolean settings off and on together, with the user defaults as its
 * only state. Switching off stores which ones were on; switching on reads that list back and
 * leaves it stored until the next switch off replaces it.
 */
#include "editor/coordinator/WritingHelp.h"

#include "analytics/UsageData.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace bw::WritingHelp {

namespace {

const QString rememberedKey = QStringLiteral("writingHelpRemembered");

// The remembered keys in their stored order, other strings left out.
QStringList remembered(const UserDefaults& defaults)
{
    QStringList result;
    // Entries that are not strings or not one of the keys are dropped, so a restore can set no
    // other setting.
    for (const QVariant& entry : defaults.arrayForKey(rememberedKey).value_or(QVariantList{}))
        if (entry.typeId() == QMetaType::QString && isAssistanceKey(entry.toString()))
            result.append(entry.toString());
    return result;
}

} // namespace

const QStringList& keys()
{
    static const QStringList all{QStringLiteral("writingToolsEnabled"), QStringLiteral("spellingEnabled"),
        QStringLiteral("grammarEnabled"), QStringLiteral("autocompleteEnabled")};
    return all;
}

bool isAssistanceKey(const QString& key)
{
    return keys().contains(key);
}

bool isOn(const UserDefaults& defaults)
{
    return std::any_of(keys().begin(), keys().end(), [&](const QString& key) { return defaults.boolForKey(key); });
}

void toggle(UserDefaults& defaults, bool counting, const std::function<void(UsageFeature)>& count)
{
    if (counting) {
        if (count)
            count(UsageFeature::writingHelpToggle);
        else
            UsageData::shared().count(UsageFeature::writingHelpToggle);
    }
    if (isOn(defaults)) {
        // Gathered before the loop below clears the settings. With only spellingEnabled on, the
        // list holds that one key, and the next switch on restores it alone.
        QVariantList on;
        for (const QString& key : keys())
            if (defaults.boolForKey(key))
                on.append(key);
        defaults.setArray(on, rememberedKey);
        for (const QString& key : keys())
            defaults.setBool(false, key);
        return;
    }
    QStringList restore = remembered(defaults);
    if (restore.isEmpty())
        restore = keys();
    for (const QString& key : std::as_const(restore))
        defaults.setBool(true, key);
}

} // namespace bw::WritingHelp
