#include "EditorFixture.h"

#include "layout/TextLayout.h"
#include "platform/UserDefaults.h"
#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"
#include "support/SteppingClock.h"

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
    // Idle slices of styling and layout do the same work on any machine.
    coordinator().engine().setSliceClock(steppingClock(std::chrono::microseconds(250)));
    coordinator().engine().layout().setSliceClock(steppingClock(std::chrono::microseconds(100)));
    editor->resize(700, 500);
    editor->show();
    view().setFocus();
    QCoreApplication::processEvents();
    // A test starts with the width acted on, not with a restyle due at a time of the clock's.
    coordinator().restyling().settleWidth();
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
