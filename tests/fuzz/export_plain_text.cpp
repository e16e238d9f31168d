// Any text as reading text: the writer must finish with one line break at the end and no
// character XML cannot hold.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "export/DocumentExport.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString plain = DocumentExport::plainText(fuzz::textFromBytes(data, size));
    if (!plain.endsWith(u'\n'))
        fuzz::fail("plain text without its closing line break");
    fuzz::failOnForbiddenCharacters(plain, "a forbidden character in plain text");
    return 0;
}
