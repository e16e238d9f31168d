// Any text as the rich text put on the clipboard, read from its pasteable HTML: the writer must
// finish, and what it writes must be an RTF document.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "export/DocumentExport.h"
#include "export/RichText.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString html = DocumentExport::pasteableHTML(fuzz::textFromBytes(data, size), {}, fuzz::exportStores());
    if (const std::optional<QByteArray> rtf = RichText::rtf(html))
        if (!rtf->startsWith("{\\rtf1") || !rtf->trimmed().endsWith('}'))
            fuzz::fail("rich text that is no RTF document");
    return 0;
}
