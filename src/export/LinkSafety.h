#pragma once

#include <QString>
#include <QStringView>

namespace bw {

// Link targets that would run script when a reader follows them in an exported page or Word file.
namespace LinkSafety {

// "javascript:", "vbscript:" and "data:" other than a PNG, GIF, JPEG or WebP picture, in any case,
// read as a browser reads them: without the spaces and control characters around the target and
// the tabs and line breaks inside it.
bool runsScript(QStringView destination);

// Raw HTML as the writer typed it, with the value of each href, xlink:href, src, action,
// formaction and data attribute that runs script emptied. A value is read as a browser reads it:
// character references decoded first, so "&#106;avascript:" is caught too. Everything else stays.
QString withoutScriptTargets(QStringView html);

} // namespace LinkSafety
} // namespace bw
