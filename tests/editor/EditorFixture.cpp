#include "EditorFixture.h"

#include "platform/UserDefaults.h"
#include "styling/ColorTheme.h"
#include "styling/TypeSettings.h"

#include <QTest>

namespace bw::test {

EditorFixture::EditorFixture(const QString& text, bool screenplay, EditorInputs inputs, Rules rules)
{
    UserDefaults::setStorageDirectory(defaults.path());
    binding.bound = MarkdownDocument(text, screenplay);
    inputs.document = &binding;
    inputs.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::light());
    editor = std::make_unique<MarkdownEditorView>(inputs, styler.stores.context());
    if (rules == Rules::fake)
        coordinator().setInputHandlers(handlers);
    editor->resize(700, 500);
    editor->show();
    view().setFocus();
    QCoreApplication::processEvents();
}

EditorFixture::~EditorFixture()
{
    editor.reset();
    UserDefaults::setStorageDirectory(defaults.path() + QStringLiteral("/gone"));
}

void EditorFixture::type(const QString& keys) const
{
    QTest::keyClicks(&view(), keys);
}

void EditorFixture::replaceFromOutside(const QString& text)
{
    binding.bound = MarkdownDocument(text, binding.bound.screenplay().has_value());
    editor->setInputs(editor->inputs());
}

} // namespace bw::test
