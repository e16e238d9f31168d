/*
 * Shows a save panel without blocking: ask returns at once, and the callback runs later from the
 * accepted signal.
 */
#include "app/export/ExportDestination.h"

#include "shell/SavePanel.h"

namespace bw {

void ExportDestination::ask(QWidget& window, const ExportDestination& request, std::function<void(const QString&)> chosen)
{
    auto* dialog = new SavePanel(request.nameFilter, request.defaultSuffix, &window);
    // A cancelled panel is deleted too, and the callback goes with it uncalled.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->selectFile(request.proposedName);
    QObject::connect(
        dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] { chosen(dialog->chosenPath()); });
    dialog->open();
}

} // namespace bw
