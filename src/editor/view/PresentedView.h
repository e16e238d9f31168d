#pragma once

#include "editor/view/Presentation.h"

namespace bw {

// The one way down from the editor into its text view after a step: whoever shows a step holds
// the view only as this.
class PresentedView {
public:
    virtual ~PresentedView() = default;

    virtual void present(const Presentation& presentation) = 0;
    // An input method is composing: nothing reaches the document or the styling meanwhile.
    virtual bool isComposing() const = 0;
};

} // namespace bw
