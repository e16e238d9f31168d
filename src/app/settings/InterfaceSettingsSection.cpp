/*
 * Builds a form of four switches and ties each to its user-defaults key through bindSwitch, so the
 * class keeps no setting values of its own. The constructor sets all of this up, and the accessors
 * hand out the rows. The updater is asked once, at construction, and is not kept.
 */
#include "app/settings/InterfaceSettingsSection.h"

#include "analytics/UsageData.h"
#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "app/updates/Updater.h"
#include "settings/InterfaceKeys.h"
#include "settings/UsageKeys.h"

#include <QCheckBox>
#include <QFormLayout>

namespace bw {

InterfaceSettingsSection::InterfaceSettingsSection(UserDefaults& defaults, const Updater& updater,
    std::function<void(bool)> shareUsageChanged, QWidget* parent)
    : QWidget(parent)
    , m_fadeout(new SwitchRow(QStringLiteral("Fade the toolbar while typing:"), {}, this))
    , m_statistics(new SwitchRow(QStringLiteral("Show character and word count:"), {}, this))
    , m_automaticChecks(new SwitchRow(QStringLiteral("Check for updates automatically:"), {}, this))
    , m_shareUsage(new SwitchRow(QStringLiteral("Share usage data:"),
          QStringLiteral("Which features you use and how well the app runs. Never your writing."), this))
{
    auto* form = new QFormLayout(this);
    for (SwitchRow* row : {m_fadeout, m_statistics, m_automaticChecks, m_shareUsage})
        form->addRow(row->title(), row);
    using SettingsBinding::bindSwitch;
    bindSwitch(m_fadeout->toggle(), defaults, InterfaceKeys::uiFadeout, InterfaceKeys::isUiFadeoutOn);
    bindSwitch(m_statistics->toggle(), defaults, InterfaceKeys::statistics, InterfaceKeys::isStatisticsOn);
    bindSwitch(m_automaticChecks->toggle(), defaults, Updater::automaticChecksKey,
        [](const UserDefaults& d) { return Updater::checksAutomatically(d); });
    // The switch stays bound while disabled, so it still shows the stored choice.
    if (!updater.isConfigured()) {
        m_automaticChecks->setEnabled(false);
        m_automaticChecks->setToolTip(QStringLiteral("No update feed is configured for this build."));
    }
    bindSwitch(m_shareUsage->toggle(), defaults, UsageKeys::shareUsageData,
        [](const UserDefaults& d) { return UsageData::isEnabled(d); });
    // Must come after bindSwitch: Qt runs slots in the order they were connected, so the key is
    // written before the callback runs. A change made elsewhere is shown with signals blocked and
    // does not reach the callback.
    connect(m_shareUsage->toggle(), &QCheckBox::toggled, this, std::move(shareUsageChanged));
}

} // namespace bw
