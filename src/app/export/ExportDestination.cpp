#include "app/export/ExportDestination.h"

#include <QFileDialog>

namespace bw {

void ExportDestination::ask(QWidget& window, const ExportDestination& request, std::function<void(const QString&)> chosen)
{
    auto* dialog = new QFileDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(request.nameFilter);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->selectFile(request.proposedName);
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty())
            chosen(files.first());
    });
    dialog->open();
}

} // namespace bw
