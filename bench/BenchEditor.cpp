#include "BenchEditor.h"

#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"

namespace bw::bench {

BenchEditor::BenchEditor(const QString& text)
    : binding(text)
{
    EditorInputs inputs;
    inputs.document = &binding;
    inputs.editor = &controller;
    inputs.theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
    editor = std::make_unique<MarkdownEditorView>(inputs, stores.context());
    editor->resize(900, 700);
    editor->show();
}

} // namespace bw::bench
