#pragma once

#include "text/TextRange.h"

#include <optional>
#include <vector>

namespace bw {

class AttributedText;
struct HiddenMarkdown;

// What proofreading leaves alone: everything that is not prose.
namespace ProofreadingRules {

// The ranges no check may mark: the code ranges given, the hidden markup and atoms, the
// destination of every Markdown link or picture, wiki links, and links whose visible text looks
// like an address (it holds "://" or begins with "www."). A link written in words stays checked.
// With a region of whole lines, only the ranges that meet it; a link running past the region is
// judged by its part inside.
std::vector<TextRange> skips(const AttributedText& text, const std::vector<TextRange>& code,
    const HiddenMarkdown* hidden, std::optional<TextRange> region = std::nullopt);

// The results that share no unit with a skipped range, in their order.
std::vector<TextRange> filter(const std::vector<TextRange>& results, const std::vector<TextRange>& skipping);

} // namespace ProofreadingRules
} // namespace bw
