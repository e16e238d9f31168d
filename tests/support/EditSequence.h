#pragma once

// A writer's edits at random through the real editor: keys, menu commands, caret moves, undo and
// redo. After every step the window's document holds the view's text and the view's styling is
// what a fresh full style gives; undoing everything gives back the text it started from. Shared
// by the editor tests and the styling fuzz target.

#include "commands/BlockStyleCommands.h"
#include "commands/InlineStyleCommands.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/CommandHost.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "settings/TypeSettings.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "support/FullStyleComparison.h"

#include <QTest>

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

namespace bw::test {

class SequenceBinding final : public DocumentBinding {
public:
    explicit SequenceBinding(MarkdownDocument document) : m_document(std::move(document)) {}
    const MarkdownDocument& document() const override { return m_document; }
    void write(const MarkdownDocument& document) override { m_document = document; }

private:
    MarkdownDocument m_document;
};

// Where a step broke a promise, and which.
using SequenceFault = std::function<void(size_t step, const QString& fault)>;

// Each byte is one step: its low bits the kind, the rest what it types, toggles or where it goes.
inline void performStep(MarkdownEditorView& editor, uint8_t byte)
{
    using namespace MarkdownCommands;
    MarkdownTextView& view = editor.textView();
    const int value = byte >> 4;
    switch (byte & 15) {
    case 0: case 1: case 2: case 3:
        QTest::keyClick(&view, char('a' + value));
        break;
    case 4: case 5:
        QTest::keyClick(&view, Qt::Key_Space);
        break;
    case 6:
        QTest::keyClick(&view, Qt::Key_Return);
        break;
    case 7:
        QTest::keyClick(&view, Qt::Key_Tab);
        break;
    case 8:
        QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case 9: case 10:
        QTest::keyClick(&view, Qt::Key_Backspace);
        break;
    case 11:
        editor.coordinator().commands().applyCommand(toggleInline(allInlineStyles[value % std::size(allInlineStyles)],
            view.text(), view.selectedRange()));
        break;
    case 12:
        editor.coordinator().commands().applyCommand(
            applyBlock(allBlockStyles[value % std::size(allBlockStyles)], view.text(), view.selectedRange()));
        break;
    case 13:
        view.undo();
        break;
    case 14:
        view.redo();
        break;
    default: {
        // A caret, or now and then a selection, somewhere in the text.
        const qsizetype length = view.text().size();
        const qsizetype at = length * value / 15;
        view.setSelectedRange({at, value % 3 == 0 ? std::min<qsizetype>(4, length - at) : 0});
    }
    }
}

inline QString stepFault(const MarkdownEditorView& editor, const DocumentBinding& binding)
{
    const MarkdownTextView& view = editor.textView();
    if (binding.document().text() != view.text())
        return QStringLiteral("the window's document differs from the view's text");
    const DocumentEngine& engine = editor.coordinator().engine();
    // A long text is styled in slices; what is styled so far is not a full style yet.
    if (!engine.isFullyStyled())
        return {};
    return differenceFromFullStyle(engine);
}

// Runs the steps on a new editor over the text and reports every broken promise.
inline void runEditSequence(const QString& text, bool screenplay, bool showsMarkdown,
    const std::vector<uint8_t>& steps, const SequenceFault& fault)
{
    StylingStores stores;
    SequenceBinding binding(MarkdownDocument(text, screenplay));
    EditorInputs inputs;
    inputs.document = &binding;
    inputs.theme = MarkdownTheme::make(TypeSettings{}, ColorTheme::light());
    inputs.showsMarkdown = showsMarkdown;
    MarkdownEditorView editor(inputs, stores.context());
    editor.resize(600, 400);
    editor.show();
    editor.textView().setFocus();
    for (size_t i = 0; i < steps.size(); ++i) {
        performStep(editor, steps[i]);
        if (const QString found = stepFault(editor, binding); !found.isEmpty())
            fault(i, found);
    }
    MarkdownTextView& view = editor.textView();
    bool refused = false;
    QObject::connect(&view, &MarkdownTextView::beeped, [&refused] { refused = true; });
    while (view.canUndo()) {
        view.undo();
        if (refused) {
            fault(steps.size(), QStringLiteral("an undo was refused"));
            return;
        }
    }
    if (view.text() != text)
        fault(steps.size(), QStringLiteral("undoing everything did not give back the text"));
}

} // namespace bw::test
