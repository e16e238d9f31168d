#include "shell/SavePanel.h"

#include "platform/FileExtension.h"
#include "shell/Alerts.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace bw {

SavePanel::SavePanel(const QString& nameFilter, const QString& extension, QWidget* parent)
    : SavePanel(QStringList{nameFilter}, parent)
{
    m_extension = extension;
}

SavePanel::SavePanel(const QStringList& nameFilters, QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    // Qt would ask about the name as typed, not the one written.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(nameFilters);
}

QString SavePanel::typedPath() const
{
    // Qt reads a name holding '"' as a list of quoted names and keeps the first, so that
    // 'Notes "final"' would be saved as "final": such a name is taken as typed.
    const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field || !field->text().contains(u'"'))
        return selectedFiles().value(0);
    return directory().absoluteFilePath(field->text());
}

void SavePanel::accept()
{
    const QString typed = typedPath();
    if (typed.isEmpty() || QFileInfo(typed).fileName().isEmpty())
        return;
    const QString path = FileExtension::withExtension(typed, extension());
    if (QFileInfo(typed).isDir() && !isItem(typed, path)) {
        QFileDialog::accept();
        return;
    }
    // Without alerts nothing can be asked, and nothing is chosen.
    Alerts* alerts = Alerts::shared();
    const QString name = QFileInfo(path).fileName();
    if (const qsizetype bytes = QFile::encodeName(name).size(); bytes > maximumNameBytes) {
        if (alerts)
            alerts->say(tr("The name “%1” is too long.").arg(name),
                tr("A file name can have at most %1 bytes, and this one has %2. Choose a shorter name.")
                    .arg(maximumNameBytes)
                    .arg(bytes),
                WindowToken{this});
        return;
    }
    if (!QFileInfo::exists(path)) {
        m_chosen = path;
        QDialog::accept();
        return;
    }
    if (!alerts)
        return;
    alerts->ask(tr("“%1” already exists. Do you want to replace it?").arg(name),
        tr("Replacing it overwrites its current contents."), {tr("Replace"), tr("Cancel")}, WindowToken{this},
        [panel = QPointer<SavePanel>(this), path](int button) {
            if (button != 0 || !panel)
                return;
            panel->m_chosen = path;
            panel->QDialog::accept();
        });
}

} // namespace bw
