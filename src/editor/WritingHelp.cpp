/*
 * Switches four user defaults together. toggle() first asks isOn(): if any is on, it stores the
 * names of those that are on and clears all four; otherwise keysToRestore() reads that list and
 * the named ones are set again. With only spelling and grammar on, one call turns both off and the
 * next turns just those two on.
 */
#include "editor/WritingHelp.h"

#include "analytics/UsageData.h"
#include "platform/UserDefaults.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace bw::WritingHelp {

namespace {

const std::array<QString, 4>& assistanceKeys()
{
    static const std::array<QString, 4> keys{QStringLiteral("writingToolsEnabled"),
        QStringLiteral("spellingEnabled"), QStringLiteral("grammarEnabled"), QStringLiteral("autocompleteEnabled")};
    return keys;
}

const QString rememberedKey = QStringLiteral("writingHelpRemembered");

} // namespace

bool isAssistanceKey(const QString& key)
{
    const auto& keys = assistanceKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

namespace {

QStringList keysToRestore(const UserDefaults& defaults)
{
    QStringList restored;
    const QVariant stored = defaults.objectForKey(rememberedKey);
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : stored.toList()) {
            // Stored defaults may hold anything, so entries of another type or with an unknown
            // name are dropped; no key outside the four can be set through this list.
            if (entry.typeId() == QMetaType::QString && isAssistanceKey(entry.toString()))
                restored << entry.toString();
        }
    }
    if (restored.isEmpty())
        restored = QStringList(assistanceKeys().begin(), assistanceKeys().end());
    return restored;
}

} // namespace

bool isOn(const UserDefaults& defaults)
{
    const auto& keys = assistanceKeys();
    return std::any_of(keys.begin(), keys.end(), [&](const QString& key) { return defaults.boolForKey(key); });
}

void toggle(UserDefaults& defaults, UsageData& usage, bool counting)
{
    if (counting)
        usage.count(UsageFeature::writingHelpToggle);
    if (isOn(defaults)) {
        QVariantList remembered;
        // Gathered before the loop below clears the switches, or there would be nothing left to
        // remember.
        for (const QString& key : assistanceKeys()) {
            if (defaults.boolForKey(key))
                remembered << key;
        }
        defaults.setArray(remembered, rememberedKey);
        for (const QString& key : assistanceKeys())
            defaults.setBool(false, key);
        return;
    }
    for (const QString& key : keysToRestore(defaults))
        defaults.setBool(true, key);
}

} // namespace bw::WritingHelp
