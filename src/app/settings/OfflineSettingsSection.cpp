/*
 * Lays out the Offline page: a switch bound to `warnKey` in the controller's defaults, a divider,
 * and the helper row, which does its own refreshing. The widgets are made without a parent and
 * pass to this section through its layout.
 */
#include "app/settings/OfflineSettingsSection.h"

#include "app/settings/Divider.h"
#include "app/settings/OfflineHelperRow.h"
#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "settings/SprintKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace bw {

OfflineSettingsSection::OfflineSettingsSection(QWidget* parent)
    : OfflineSettingsSection(OfflineController::shared(), OfflineDialogs::shared(), parent)
{
}

OfflineSettingsSection::OfflineSettingsSection(OfflineController& controller, OfflineDialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_row(new OfflineHelperRow(controller, dialogs))
{
    auto* warn = new SwitchRow(QStringLiteral("Ask before going offline:"));
    // The going-offline confirmation asks unless a Boolean false is stored.
    SettingsBinding::bindSwitch(warn->toggle(), controller.defaults(), warnKey,
        [](const UserDefaults& d) { return SprintKeys::warns(d, warnKey); });
    auto* form = new QFormLayout;
    form->addRow(warn->title(), warn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new Divider);
    layout->addWidget(m_row);
    // Takes up the spare height, so that the rows stay at the top of a page taller than they need.
    layout->addStretch();
}

} // namespace bw
