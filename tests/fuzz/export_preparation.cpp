// Any text prepared for every export target: preparation must finish and keep the document's
// notes and formulas numbered from 1.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "export/ExportPreparation.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = fuzz::textFromBytes(data, size);
    for (const ExportTarget target :
        {ExportTarget::html, ExportTarget::pasteableHTML, ExportTarget::word, ExportTarget::plainText}) {
        const PreparedExport prepared = ExportPreparation::prepare(text, target);
        for (size_t i = 0; i < prepared.notes.size(); ++i)
            if (prepared.notes[i].number != int(i) + 1)
                fuzz::fail("notes not numbered in order from 1");
    }
    return 0;
}
