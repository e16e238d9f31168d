#pragma once

#include "document/files/MarkdownFile.h"

namespace bw {

// The document scene's builder of new untitled documents.
namespace NewDocument {

// A Fountain document holding MarkdownFile::newScreenplayText when MarkdownFile::nextIsScreenplay
// is set, else an empty Markdown document; both with "text.markdown" and new assets. Clears the
// flag, so only the one document asked for becomes a screenplay.
MarkdownFile build();

} // namespace NewDocument
} // namespace bw
