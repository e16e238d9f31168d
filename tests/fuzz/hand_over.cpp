// Any local process can connect to the single instance's socket and send a hand-over line.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "app/startup/HandOver.h"

using namespace bw;

// A refused line is a normal outcome but must say why; an accepted one must survive being made
// absolute and being written out and parsed again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const HandOver::Parsed parsed = HandOver::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!parsed.handOver) {
        if (parsed.error.isEmpty())
            fuzz::fail("a refused line gives no reason");
        return 0;
    }
    const HandOver& handOver = *parsed.handOver;
    const QStringList absolute = handOver.absoluteFiles();
    // The count is checked first, as the loop below sees only the files that are left.
    if (absolute.size() != handOver.files.size())
        fuzz::fail("files were lost making them absolute");
    for (const QString& file : absolute) {
        if (!file.startsWith(u'/'))
            fuzz::fail("a file made absolute is relative");
    }
    // The second reading is compared by the number of files and by newDocument, not by the paths.
    const HandOver::Parsed again = HandOver::parse(handOver.toLine());
    if (!again.handOver || again.handOver->files.size() != handOver.files.size()
        || again.handOver->newDocument != handOver.newDocument)
        fuzz::fail("a hand-over line sent again is read differently");
    return 0;
}
