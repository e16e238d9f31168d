#pragma once

#include "document/markdown/MarkdownDocument.h"

namespace bw {

// The window's document as the editor sees it: read it, or write a new one, which marks the
// document edited. The document window implements it.
class DocumentBinding {
public:
    virtual ~DocumentBinding() = default;

    virtual const MarkdownDocument& document() const = 0;
    virtual void write(const MarkdownDocument& document) = 0;
};

} // namespace bw
