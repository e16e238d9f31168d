#pragma once

#include <QString>

namespace bw {

// How Open Quickly matches a query against file names: containment ignoring case and
// diacritics.
namespace OpenQuicklyMatch {

// The query as typed, without the spaces and tabs around it.
QString trimmedQuery(const QString& text);
// Decomposed, combining marks dropped, case folded.
QString folded(const QString& text);
// Whether the file name (with its extension) contains the folded query; every name contains an
// empty one.
bool matches(const QString& fileName, const QString& foldedQuery);

} // namespace OpenQuicklyMatch
} // namespace bw
