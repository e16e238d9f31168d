/*
 * Lets several files be picked at once and treats a textbundle folder as one document: entering
 * one, or picking something inside it, yields the bundle itself, and both ways end in choose().
 */
#include "app/documents/DocumentOpenDialog.h"

#include <QFileInfo>

namespace bw {

DocumentOpenDialog::DocumentOpenDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters({tr("Documents (*.md *.markdown *.txt *.text *.fountain *.textbundle)"), tr("All Files (*)")});
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
        if (isBundle(folder))
            choose({folder});
    });
}

bool DocumentOpenDialog::isBundle(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(QLatin1String("textbundle"), Qt::CaseInsensitive) == 0;
}

// Walks up from the path, itself included, so the innermost bundle wins:
// /a/Note.textbundle/text.md gives /a/Note.textbundle, and a path in no bundle comes back
// unchanged.
QString DocumentOpenDialog::documentPath(const QString& path)
{
    for (QFileInfo info(path); !info.isRoot() && !info.filePath().isEmpty(); info = QFileInfo(info.path())) {
        if (isBundle(info.filePath()))
            return info.filePath();
    }
    return path;
}

void DocumentOpenDialog::accept()
{
    const QStringList selected = selectedFiles();
    // A plain folder is entered, as the dialog always does.
    if (selected.size() == 1 && QFileInfo(selected[0]).isDir() && !isBundle(documentPath(selected[0]))) {
        QFileDialog::accept();
        return;
    }
    QStringList documents;
    for (const QString& path : selected) {
        const QString document = documentPath(path);
        // Two files picked inside one bundle lead to the same path, which is listed once.
        if (!documents.contains(document))
            documents.append(document);
    }
    choose(documents);
}

void DocumentOpenDialog::choose(const QStringList& paths)
{
    m_chosen = paths;
    // Skips QFileDialog::accept(), which would enter a lone bundle as a folder instead of closing.
    QDialog::accept();
}

} // namespace bw
