#pragma once

#include <QStringView>

namespace bw {

// Link targets that would run script when a reader follows them in an exported page or Word file.
namespace LinkSafety {

// "javascript:", "vbscript:" and "data:" other than a PNG, GIF, JPEG or WebP picture, in any case,
// read as a browser reads them: without the spaces and control characters around the target and
// the tabs and line breaks inside it.
bool runsScript(QStringView destination);

} // namespace LinkSafety
} // namespace bw
