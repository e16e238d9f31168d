// The update feed comes over the network from wherever the address or a proxy leads.
#include "FuzzText.h"

#include "app/updates/ReleaseFeed.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QString current = QString::fromStdString(provider.ConsumeRandomLengthString(80));
    const QByteArray json = QByteArray::fromStdString(provider.ConsumeRemainingBytesAsString());
    // Checked before parsing, so it covers arbitrary version strings even when the JSON is
    // rejected.
    if (ReleaseFeed::isNewer(current, current))
        fuzz::fail("a version is newer than itself");
    const std::optional<ReleaseFeed> feed = ReleaseFeed::parse(json);
    // Rejecting the bytes is a valid outcome; the checks below apply only to an accepted feed.
    if (!feed)
        return 0;
    if (!feed->releasePage.isValid() || feed->releasePage.isRelative())
        fuzz::fail("a feed was taken with an unusable release page");
    // At most one direction may hold. Both may be false, as for equal versions.
    if (ReleaseFeed::isNewer(feed->version, current) && ReleaseFeed::isNewer(current, feed->version))
        fuzz::fail("two versions are each newer than the other");
    return 0;
}
