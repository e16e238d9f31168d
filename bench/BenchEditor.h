#pragma once

#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditorController.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "styling/StylingStores.h"

#include <memory>

namespace bw::bench {

// The window's document for an editor under measurement, nothing saved: as the window does, it
// reads what the editor wrote where the editor keeps it, so that the editor's text stays unshared.
class HeldDocument final : public DocumentBinding {
public:
    HeldDocument(const QString& text, bool screenplay)
        : m_document(text, screenplay)
    {
    }
    const MarkdownDocument& document() const override { return m_written ? *m_written : m_document; }
    void write(const MarkdownDocument& document) override
    {
        if (!m_written)
            m_document = MarkdownDocument();
        m_written = &document;
    }

private:
    MarkdownDocument m_document;
    const MarkdownDocument* m_written = nullptr;
};

// A real editor of a window on the offscreen platform, shown at 900 × 700, with a controller that
// counts nothing; a screenplay in the screenplay theme.
struct BenchEditor {
    explicit BenchEditor(const QString& text, bool screenplay = false);

    StylingStores stores;
    HeldDocument binding;
    EditorController controller{[](UsageFeature) {}};
    std::unique_ptr<MarkdownEditorView> editor;
};

} // namespace bw::bench
