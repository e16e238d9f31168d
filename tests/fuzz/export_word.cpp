// Any text as a Word package, and its body as the body writer writes it: the package must be
// made or refused with a file error, and the main document must be well-formed XML.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "document/markdown/MarkdownParser.h"
#include "export/ExportPreparation.h"
#include "export/word/WordBodyWriter.h"
#include "export/word/WordExport.h"
#include "platform/FileError.h"

#include <QXmlStreamReader>

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = fuzz::textFromBytes(data, size);
    try {
        if (WordExport::docx(fuzz::exportStores(), text, {}, nullptr).isEmpty())
            fuzz::fail("an empty Word package");
    } catch (const FileError&) {
    }

    const PreparedExport prepared = ExportPreparation::prepare(text, ExportTarget::word);
    WordBodyWriter::ClaimedComments claimed;
    WordBodyWriter writer(prepared, fuzz::exportStores(), nullptr, false, claimed);
    writer.visit(*MarkdownParser::parse(prepared.markdown));
    writer.finish();
    QXmlStreamReader reader(writer.documentXML());
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        fuzz::fail("a Word body that is no well-formed XML");
    return 0;
}
