// Any text as an HTML page: the writer must finish, and the page must hold no character XML
// cannot hold.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "export/DocumentExport.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = fuzz::textFromBytes(data, size);
    const QString body = DocumentExport::html(text, {}, ExportTarget::html, nullptr, fuzz::exportStores());
    fuzz::failOnForbiddenCharacters(DocumentExport::htmlPage(text.left(64), body), "a forbidden character in the page");
    return 0;
}
