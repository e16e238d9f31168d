#pragma once

#include "export/screenplay/ScreenplayPages.h"

#include <QString>

namespace bw::test {

// A readable dump of laid-out pages: a header per page (number, forced location), then each row
// as "row | column | text", styled runs marked <b>, <i>, <u> or combined such as <bu>.
QString dump(const ScreenplayPages& pages);
QString dump(const ScreenplayPages::Cells& cells);

// The screenplay of text laid out at that many lines a page.
ScreenplayPages laidOut(const QString& text, int linesPerPage);

} // namespace bw::test
