/*
 * Lays out the offline settings: a checkbox bound to a stored default, a divider and the helper's
 * row, acting on a controller and dialogs passed in or taken from the shared ones.
 */
#include "app/OfflineSettingsSection.h"

#include "app/OfflineHelperRow.h"
#include "platform/UserDefaults.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"

#include <QCheckBox>
#include <QFrame>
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
    UserDefaults& defaults = controller.defaults();
    auto* warn = new QCheckBox(QStringLiteral("Ask before going offline:"));
    const QVariant stored = defaults.objectForKey(warnKey);
    // With nothing stored the box starts checked; a stored false keeps it off.
    warn->setChecked(stored.isValid() ? defaults.boolForKey(warnKey) : true);
    // Connected after setChecked(), so showing the stored state writes nothing back. The slot
    // holds the defaults by reference, so they must outlive this widget.
    connect(warn, &QCheckBox::toggled, this, [&defaults](bool on) { defaults.setBool(on, warnKey); });
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warn);
    layout->addWidget(divider);
    layout->addWidget(m_row);
    layout->addStretch();
}

} // namespace bw
