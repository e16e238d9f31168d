#pragma once

#include "document/screenplay/Screenplay.h"

namespace bw {

// Screenplay patterns that backtracking made quadratic on a long line (a line of openers without
// closers such as "*a " again and again, or a scene heading running on in spaces), as scanners
// that find exactly what each pattern finds, searched left to right:
//   emphasis      (?<!\\)(\*{1,3})(?=\S)(.+?)(?<=[^\s\\])\1|(?<![\\\w])(_)(?=\S)(.+?)(?<=[^\s\\])_(?!\w)
//   note          \[\[.*?\]\]
//   scene number  [ \t]*#[^#\n]+#[ \t]*$
// Each opener finds its closer through a search that only moves forward, so a line costs one pass.
// A range is read alone, as a search region is: nothing before or after it counts.
namespace ScreenplayPatterns {

// Marks inside the hidden ranges (boneyards, apart) are no marks: "*/" closes no emphasis.
std::vector<Screenplay::Emphasis> emphases(
    const QString& text, TextRange range, std::span<const TextRange> hidden = {});
std::vector<TextRange> notes(const QString& text, TextRange range);
// The first match of the scene-number pattern, spaces and tabs around it included.
std::optional<TextRange> sceneNumber(const QString& text, TextRange range);

} // namespace ScreenplayPatterns
} // namespace bw
