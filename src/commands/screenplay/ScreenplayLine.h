#pragma once

#include "document/screenplay/Screenplay.h"
#include "text/TextRange.h"

#include <QString>

namespace bw {

// How the screenplay commands read the line they work on.
namespace ScreenplayLine {

// The line holding the location (the text's end for a location past it) without its trailing
// carriage returns and line feeds.
TextRange content(const QString& text, qsizetype location);

// The line's characters outside the markup of the element (forcing characters, "#" and "=",
// "> <"), trimmed of spaces and tabs; all of them without an element.
QString visibleWords(const QString& text, TextRange content, const Screenplay::Element* element);

} // namespace ScreenplayLine
} // namespace bw
