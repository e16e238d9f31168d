#include "app/documents/DocumentSaveDialog.h"

#include "app/documents/DocumentOpenDialog.h"
#include "app/documents/SaveTypes.h"
#include "app/startup/Questions.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

DocumentSaveDialog::DocumentSaveDialog(
    const QList<ContentType>& types, const QString& folder, const QString& name, QWidget* parent)
    : QFileDialog(parent)
    , m_types(types)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const ContentType& type : types)
        filters << filterName(type);
    setNameFilters(filters);
    setDirectory(folder);
    selectFile(name);
}

QString DocumentSaveDialog::filterName(const ContentType& type)
{
    QStringList patterns;
    for (const QString& extension : type.extensions())
        patterns << QStringLiteral("*.") + extension;
    if (type == ContentType::textBundle)
        return tr("TextBundle (%1)").arg(patterns.join(QLatin1Char(' ')));
    if (type == ContentType::fountain)
        return tr("Fountain Screenplay (%1)").arg(patterns.join(QLatin1Char(' ')));
    if (type == ContentType::markdown)
        return tr("Markdown (%1)").arg(patterns.join(QLatin1Char(' ')));
    return tr("Plain Text (%1)").arg(patterns.join(QLatin1Char(' ')));
}

ContentType DocumentSaveDialog::chosenType() const
{
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    return m_types.value(std::max<qsizetype>(index, 0), ContentType::textBundle);
}

void DocumentSaveDialog::accept()
{
    const QString typed = selectedFiles().value(0);
    if (typed.isEmpty() || QFileInfo(typed).fileName().isEmpty())
        return;
    // A plain folder named as it was typed is entered, as the dialog always does.
    if (QFileInfo(typed).isDir() && !DocumentOpenDialog::isBundle(typed)) {
        QFileDialog::accept();
        return;
    }
    const QString path = SaveTypes::withExtension(typed, chosenType());
    if (const qsizetype bytes = QFile::encodeName(QFileInfo(path).fileName()).size(); bytes > maximumNameBytes) {
        Questions::tell(tr("The name “%1” is too long.").arg(QFileInfo(path).fileName()),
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
    Questions::ask(tr("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
        tr("Replacing it overwrites its current contents."), {tr("Replace"), tr("Cancel")}, WindowToken{this},
        [this, path](int button) {
            if (button != 0)
                return;
            m_chosen = path;
            QDialog::accept();
        });
}

} // namespace bw
