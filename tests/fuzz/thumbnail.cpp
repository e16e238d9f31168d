// The file manager asks for thumbnails of whatever lands in a folder: a mailed Markdown file, a
// screenplay or a TextBundle. Rendering fails with a reason or gives a page that fits the size.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "platform/FileWrapper.h"
#include "platform/UserDefaults.h"
#include "quicklook/ThumbnailProvider.h"

#include <QDir>

#include <fuzzer/FuzzedDataProvider.h>

using namespace bw;

namespace {

// The last bytes choose the kind of document; the rest is its text.
QString documentFile(FuzzedDataProvider& provider)
{
    const int kind = provider.ConsumeIntegralInRange(0, 2);
    const QByteArray text = QByteArray::fromStdString(provider.ConsumeRemainingBytesAsString());
    switch (kind) {
    case 0:
        return fuzz::writeScratchFile(QStringLiteral("in.md"), text);
    case 1:
        return fuzz::writeScratchFile(QStringLiteral("in.fountain"), text);
    default: {
        const QString bundle = QDir(fuzz::scratchDirectory()).filePath(QStringLiteral("in.textbundle"));
        QDir(bundle).removeRecursively();
        FileWrapper::directory({{QStringLiteral("text.markdown"), FileWrapper::regularFile(text)}}).write(bundle);
        return bundle;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static UserDefaults settings{QString()};
    FuzzedDataProvider provider(data, size);
    const int side = provider.ConsumeIntegralInRange(1, 256);
    const bool dark = provider.ConsumeBool();
    const QString path = documentFile(provider);
    const ThumbnailProvider::Page page = ThumbnailProvider::page(path, side, settings, dark);
    if (!page.image) {
        if (page.error.isEmpty())
            fuzz::fail("a thumbnail failed without a reason");
        return 0;
    }
    if (page.image->isNull() || page.image->width() > side || page.image->height() > side)
        fuzz::fail("a thumbnail does not fit the size asked for");
    return 0;
}
