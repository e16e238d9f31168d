/*
 * Fixed strings that the XML parts of a Word package are put together from, with one helper that
 * builds relationship type URIs.
 */
#pragma once

#include <QString>

namespace bw {

// The ECMA-376 transitional namespaces and relationship types every part of a Word package names.
namespace WordNamespaces {

// XML allows nothing before the declaration, not even white space, so this has to open the part.
inline const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

inline const QString w = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString r = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString wp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
inline const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
inline const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
// The namespace of the .rels parts themselves, while r serves the r:id attributes inside other
// parts.
inline const QString packageRelationships
    = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString contentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

// The kind is appended unchecked, so "styles" gives a URI ending in /relationships/styles.
inline QString relationshipType(const QString& kind)
{
    return QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + kind;
}

} // namespace WordNamespaces
} // namespace bw
