// A TextBundle folder from anywhere: its text member and info.json are outside bytes. Reading
// must fail cleanly or give a document that saves and reads back the same.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"
#include "platform/FileError.h"

#include <QDir>

#include <fuzzer/FuzzedDataProvider.h>

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    FuzzedDataProvider provider(data, size);
    const std::string info = provider.ConsumeRandomLengthString(256);
    const std::string text = provider.ConsumeRemainingBytesAsString();

    const QDir scratch(fuzz::scratchDirectory());
    const QString bundle = scratch.filePath(QStringLiteral("in.textbundle"));
    const QString copy = scratch.filePath(QStringLiteral("out.textbundle"));
    // The same two names serve every input, so whatever the previous one left must go first, or
    // its files could mix with the new bundle.
    QDir(bundle).removeRecursively();
    QDir(copy).removeRecursively();
    // Both members hold raw input bytes, so info.json need not be valid JSON nor the text valid
    // UTF-8.
    FileWrapper::directory(
        {{QStringLiteral("info.json"), FileWrapper::regularFile(QByteArray::fromStdString(info))},
            {QStringLiteral("text.markdown"), FileWrapper::regularFile(QByteArray::fromStdString(text))}})
        .write(bundle);
    try {
        const MarkdownFile file = MarkdownFile::read(bundle);
        // The save and the second read sit in the same try block, so an error from either is held
        // to the same rule as one from the first read.
        file.save(copy, MarkdownFileType::textBundle());
        const MarkdownFile again = MarkdownFile::read(copy);
        if (again.document.text() != file.document.text())
            fuzz::fail("a saved bundle reads back different text");
        // Comparing decoded text alone would miss a change between byte sequences that decode
        // alike, so the file itself must match the input.
        QFile saved(copy + QStringLiteral("/text.markdown"));
        if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != QByteArray::fromStdString(text))
            fuzz::fail("a saved bundle holds different bytes");
    } catch (const FileError& error) {
        // A corrupt-file error is the one accepted failure; any other code is reported.
        if (error.code() != FileError::Code::fileReadCorruptFile)
            fuzz::fail("reading failed with something other than a corrupt-file error");
    }
    return 0;
}
