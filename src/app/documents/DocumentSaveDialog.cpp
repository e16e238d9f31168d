/*
 * Builds the dialog's filters from the allowed types and maps the selected filter back to a type.
 * The filters and m_types run in the same order, and chosenType() depends on that.
 */
#include "app/documents/DocumentSaveDialog.h"

#include "app/documents/DocumentOpenDialog.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

DocumentSaveDialog::DocumentSaveDialog(
    const QList<ContentType>& types, const QString& folder, const QString& name, QWidget* parent)
    : SavePanel(filterNames(types), parent)
    , m_types(types)
{
    setDirectory(folder);
    selectFile(name);
}

QStringList DocumentSaveDialog::filterNames(const QList<ContentType>& types)
{
    QStringList filters;
    for (const ContentType& type : types)
        filters << filterName(type);
    return filters;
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
    // A type that is none of the three above gets this label.
    return tr("Plain Text (%1)").arg(patterns.join(QLatin1Char(' ')));
}

ContentType DocumentSaveDialog::chosenType() const
{
    // A filter that is not found gives -1, which becomes 0, the first type; an empty type list
    // falls back to TextBundle.
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    return m_types.value(std::max<qsizetype>(index, 0), ContentType::textBundle);
}

QString DocumentSaveDialog::extension() const
{
    return chosenType().preferredExtension();
}

bool DocumentSaveDialog::isItem(const QString& folder, const QString&) const
{
    // The folder alone decides; the second path is not needed.
    return DocumentOpenDialog::isBundle(folder);
}

} // namespace bw
