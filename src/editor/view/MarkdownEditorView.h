#pragma once

#include "editor/coordinator/EditorInputs.h"
#include "settings/EditorSettings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace bw {

class EditorCoordinator;
class MarkdownStyler;
class MarkdownTextView;
struct StylingContext;

// The editor a document window places: one text view over the document's engine, with the
// coordinator that runs the edit cycle. The window pushes its inputs again whenever one changes;
// the editor's six settings are read from the standard defaults and followed as they change.
class MarkdownEditorView final : public QWidget {
    Q_OBJECT

public:
    // The context's stores outlive the editor.
    MarkdownEditorView(const EditorInputs& inputs, const StylingContext& context, QWidget* parent = nullptr);
    ~MarkdownEditorView() override;

    const EditorInputs& inputs() const { return m_inputs; }
    // Brings the editor up to date with new inputs.
    void setInputs(const EditorInputs& inputs);
    const EditorSettings& settings() const { return m_settings; }

    EditorCoordinator& coordinator() const { return *m_coordinator; }
    MarkdownTextView& textView() const { return *m_textView; }

private:
    void refreshFromInputs();
    void applyScrollLock();
    void applyWritingPrompt();
    void applyWritingAssistance();
    bool isNewScreenplayTemplate() const;

    EditorInputs m_inputs;
    EditorSettings m_settings;
    std::unique_ptr<EditorCoordinator> m_coordinator;
    // Deleted before the coordinator, whose engine it works on.
    QPointer<MarkdownTextView> m_textView;
};

} // namespace bw
