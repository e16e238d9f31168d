/*
 * Turns a print device's page ranges into indices: ranges count from 1, so index 0 is looked up as
 * page 1.
 */
#include "export/PrintedPages.h"

#include <QPageRanges>
#include <QPagedPaintDevice>

namespace bw::PrintedPages {

std::vector<int> chosen(const QPagedPaintDevice& device, int pageCount)
{
    const QPageRanges ranges = device.pageRanges();
    std::vector<int> pages;
    for (int index = 0; index < pageCount; ++index) {
        if (ranges.isEmpty() || ranges.contains(index + 1))
            pages.push_back(index);
    }
    return pages;
}

} // namespace bw::PrintedPages
