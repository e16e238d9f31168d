/*
 * Builds an untitled document from a one-shot flag, which is read before it is cleared.
 */
#include "app/documents/NewDocument.h"

namespace bw::NewDocument {

MarkdownFile build()
{
    const bool screenplay = MarkdownFile::nextIsScreenplay;
    MarkdownFile file(MarkdownDocument(screenplay ? MarkdownFile::newScreenplayText : QString(), screenplay));
    MarkdownFile::nextIsScreenplay = false;
    return file;
}

} // namespace bw::NewDocument
