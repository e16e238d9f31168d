/*
 * Builds the menu item for a check the writer asks for. Whether it is enabled is read once from
 * the updater and then follows its signal, while the tool tip is settled when the item is made.
 */
#include "app/updates/UpdateCommands.h"

#include "app/updates/Updater.h"

#include <QAction>
#include <QMenu>

namespace bw::UpdateCommands {

QAction* addTo(QMenu& menu)
{
    return addTo(menu, Updater::shared());
}

QAction* addTo(QMenu& menu, Updater& updater)
{
    QAction* item = menu.addAction(QStringLiteral("Check for Updates\u2026"));
    item->setMenuRole(QAction::NoRole);
    item->setEnabled(updater.canCheck());
    if (!updater.isConfigured())
        item->setToolTip(QStringLiteral("No update feed is configured for this build."));
    // With the item as receiver, the connection ends when the item is deleted, so the updater may
    // outlive the menu.
    QObject::connect(&updater, &Updater::canCheckChanged, item, &QAction::setEnabled);
    QObject::connect(item, &QAction::triggered, &updater, &Updater::checkForUpdates);
    return item;
}

} // namespace bw::UpdateCommands
