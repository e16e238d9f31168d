#pragma once

#include <vector>

class QPagedPaintDevice;

namespace bw {

// The pages of a printout that the writer chose in the print dialog. Qt's printers only record
// the chosen range: the program that paints the pages has to leave the others out itself.
namespace PrintedPages {

// The indices, from 0 and in order, of the pages to paint out of pageCount: every page when no
// range was chosen.
std::vector<int> chosen(const QPagedPaintDevice& device, int pageCount);

} // namespace PrintedPages
} // namespace bw
