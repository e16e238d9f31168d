#pragma once

namespace bw {

struct StylingRun;

// Wiki links become links to the named document: the shown part gets the link colour, an
// underline and a "brellonwick-wiki" URL; the brackets and the parts not shown are hidden.
namespace WikiLinkStyles {

void apply(StylingRun& run);

} // namespace WikiLinkStyles
} // namespace bw
