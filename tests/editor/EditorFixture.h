#pragma once

#include "EditorTestSupport.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/CommandHost.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/coordinator/RestyleScheduler.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"

#include <QTemporaryDir>

#include <memory>

namespace bw::test {

// The window's document, noting each write.
class FakeBinding final : public DocumentBinding {
public:
    MarkdownDocument bound;
    int writes = 0;
    std::function<void()> onWrite;

    const MarkdownDocument& document() const override { return bound; }
    void write(const MarkdownDocument& document) override
    {
        bound = document;
        ++writes;
        if (onWrite)
            onWrite();
    }
};

// A whole editor on the offscreen platform over a fake binding, with fresh defaults.
struct EditorFixture {
    // Fake rules answer only what a test installs; the editor's own rules are the real ones.
    enum class Rules { fake, own };

    explicit EditorFixture(
        const QString& text, bool screenplay = false, EditorInputs inputs = {}, Rules rules = Rules::fake);
    ~EditorFixture();

    MarkdownTextView& view() const { return editor->textView(); }
    EditorCoordinator& coordinator() const { return editor->coordinator(); }
    const QString& text() const { return view().text(); }
    void select(qsizetype location, qsizetype length = 0) const { view().setSelectedRange({location, length}); }
    void type(const QString& keys) const;
    // Replaces the bound document, as a revert or a reload does, and pushes the inputs again.
    void replaceFromOutside(const QString& text);

    QTemporaryDir defaults;
    TestStyler styler;
    FakeBinding binding;
    std::shared_ptr<FakeHandlers> handlers = std::make_shared<FakeHandlers>();
    std::unique_ptr<MarkdownEditorView> editor;
};

} // namespace bw::test
