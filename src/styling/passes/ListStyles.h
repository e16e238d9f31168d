#pragma once

namespace bw {

class MarkdownNode;
struct StylingRun;

// Bulleted, numbered and task lists: a hanging indent that grows with the depth, the typed
// indentation hidden, bullets and task boxes drawn as the theme's signs, completed tasks muted.
namespace ListStyles {

// Styles a list node (unordered or ordered) and the lists nested in its items, down to the
// deepest nesting a run styles.
void apply(StylingRun& run, const MarkdownNode& list, int depth);

} // namespace ListStyles
} // namespace bw
