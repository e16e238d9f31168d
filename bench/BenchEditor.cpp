/*
 * Builds the editor a benchmark measures, choosing the theme by document kind and showing the view
 * at a fixed size.
 */
#include "BenchEditor.h"

#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"

namespace bw::bench {

BenchEditor::BenchEditor(const QString& text, bool screenplay)
    : binding(text, screenplay)
{
    // The inputs point at members declared before the view, so they outlive it.
    EditorInputs inputs;
    inputs.document = &binding;
    inputs.editor = &controller;
    const MarkdownTheme theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
    inputs.theme = screenplay ? theme.forScreenplay() : theme;
    editor = std::make_unique<MarkdownEditorView>(inputs, stores.context());
    editor->resize(900, 700);
    editor->show();
}

} // namespace bw::bench
