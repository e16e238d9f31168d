#pragma once

namespace bw {

struct HiddenMarkdown;

// Answers the map of hidden markup for the text view's text as it is now, or none while it is
// not known (a change not yet restyled).
class HiddenMarkdownSource {
public:
    virtual ~HiddenMarkdownSource() = default;
    virtual const HiddenMarkdown* hiddenMarkdown() const = 0;
};

} // namespace bw
