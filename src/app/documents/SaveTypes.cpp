/*
 * Narrows the offered file types to those one save may write, testing the cases in order, and
 * gives a path its type's extension.
 */
#include "app/documents/SaveTypes.h"

#include "platform/FileExtension.h"

namespace bw::SaveTypes {

namespace {

bool keepsItsOwnType(SaveOperation operation)
{
    return operation == SaveOperation::save || operation == SaveOperation::autosaveElsewhere
        || operation == SaveOperation::autosaveInPlace;
}

} // namespace

QList<ContentType> writableTypes(
    SaveOperation operation, const ContentType& documentType, bool hasFile, const QList<ContentType>& offered)
{
    if (documentType == ContentType::fountain && offered.contains(ContentType::fountain))
        return {ContentType::fountain};
    // Without a file there is no type on disk to keep, so even a plain save of an untitled
    // document falls through to TextBundle.
    if (hasFile && keepsItsOwnType(operation))
        return offered;
    if (offered.contains(ContentType::textBundle))
        return {ContentType::textBundle};
    return offered;
}

QString withExtension(const QString& path, const ContentType& type)
{
    return FileExtension::withExtension(path, type.preferredExtension());
}

} // namespace bw::SaveTypes
