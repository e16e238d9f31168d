#pragma once

#include "editor/coordinator/DocumentBinding.h"

namespace bw::bench {

// A window's document for an editor timed on its own.
class Binding final : public DocumentBinding {
public:
    explicit Binding(const QString& text) : m_document(text) {}
    const MarkdownDocument& document() const override { return m_document; }
    void write(const MarkdownDocument& document) override { m_document = document; }

private:
    MarkdownDocument m_document;
};

} // namespace bw::bench
