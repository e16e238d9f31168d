#pragma once

#include "platform/ContentType.h"

#include <QList>

namespace bw {

// The content types a document is read from and written as.
namespace MarkdownFileType {

ContentType textBundle();
ContentType fountain();
// The type of ".md" files; plain text where no such type is known.
ContentType writable();
// TextBundle, Markdown (".md", ".markdown"), Fountain, plain text, text.
QList<ContentType> readable();

} // namespace MarkdownFileType
} // namespace bw
