// Any text as the HTML put on the clipboard: the writer must finish, and the HTML must hold no
// character XML cannot hold.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "export/DocumentExport.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = fuzz::textFromBytes(data, size);
    fuzz::failOnForbiddenCharacters(
        DocumentExport::pasteableHTML(text, {}, fuzz::exportStores()), "a forbidden character in pasteable HTML");
    return 0;
}
