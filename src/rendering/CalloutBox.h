#pragma once

#include "document/CalloutTint.h"
#include "text/TextRange.h"

#include <QtGlobal>

#include <optional>

namespace bw {

// A callout box or a quote bar painted behind the text.
struct CalloutBox {
    TextRange range;
    MarkdownExtensions::CalloutTint tint = MarkdownExtensions::CalloutTint::blue;
    bool folded = false;
    // For a plain quote's bar, its horizontal position from the text's left edge; absent for a
    // callout box.
    std::optional<qreal> quoteBar;

    friend bool operator==(const CalloutBox&, const CalloutBox&) = default;
};

} // namespace bw
