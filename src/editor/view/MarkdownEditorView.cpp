/*
 * Builds the editor widget from a set of inputs and keeps it in step with them. The constructor
 * makes the styler, then the coordinator over the document, then the text view over the
 * coordinator's engine, and hands the view back to the coordinator. Later changes, whether new
 * inputs from the window or an editor key in the defaults, meet in refreshFromInputs, which pushes
 * everything again. The small apply helpers serve both paths.
 */
#include "editor/view/MarkdownEditorView.h"

#include "canvas/TextCanvas.h"
#include "document/files/MarkdownFile.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/coordinator/RestyleScheduler.h"
#include "editor/input/MarkdownInputHandlers.h"
#include "editor/screenplay/PageMarkers.h"
#include "editor/proofreading/SpellingWorker.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/UserDefaults.h"
#include "styling/MarkdownStyler.h"

#include <QTimer>
#include <QVBoxLayout>

namespace bw {

namespace {

std::shared_ptr<MarkdownStyler> stylerFor(const EditorInputs& inputs, const StylingContext& context)
{
    // Every switch set before the first pass, so that it is the only full one.
    auto styler = std::make_shared<MarkdownStyler>(inputs.theme, context);
    styler->dimsUnfocusedBlocks = inputs.focusHighlighting;
    styler->showsMarkdown = inputs.showsMarkdown;
    styler->documentURL = inputs.fileURL;
    return styler;
}

} // namespace

// The member order matters: the settings and the coordinator exist before the body runs, because
// the text view is built on the coordinator's engine.
MarkdownEditorView::MarkdownEditorView(const EditorInputs& inputs, const StylingContext& context, QWidget* parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_settings(EditorSettings::read(UserDefaults::standard()))
    , m_coordinator(std::make_unique<EditorCoordinator>(*inputs.document, stylerFor(inputs, context)))
{
    EditorCoordinator::refreshFolderIndex(inputs.fileURL);
    m_textView = new MarkdownTextView(m_coordinator->engine(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    setFocusProxy(m_textView);

    m_textView->canvas().theme = inputs.theme;
    m_textView->updateMeasureInset();
    m_coordinator->startProofreading(SpellingWorker::shared());
    m_coordinator->setTextView(m_textView);
    m_coordinator->setAssets(inputs.assets);
    m_coordinator->setInputHandlers(std::make_shared<MarkdownInputHandlers>());
    m_textView->setTypewriterScrolling(inputs.typewriterScrolling);
    applyWritingPrompt();
    applyScrollLock();
    m_textView->setPasteBlocked(!inputs.allowsPaste);
    m_textView->setLocksEarlierParagraphs(!inputs.allowsEarlierParagraphs);
    m_coordinator->setPaper(inputs.paper.value_or(PageMarkers::localePaper()));
    applyWritingAssistance();
    // Runs before the controller is attached. Without the hook, or when it finds no title, the
    // selection stays where the view began.
    if (isNewScreenplayTemplate() && m_coordinator->hooks.titleSelection) {
        if (const auto title = m_coordinator->hooks.titleSelection(m_textView->text()))
            m_textView->setSelectedRange(*title);
    }
    m_coordinator->restyling().restyle(false);
    m_coordinator->restCaret();
    m_coordinator->setController(inputs.editor);
    if (inputs.editor)
        inputs.editor->refresh();

    // With this as the context object, Qt drops the connection when the editor is destroyed. Keys
    // that are not the editor's cause no refresh.
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (EditorSettings::isEditorKey(key))
            refreshFromInputs();
    });
    // Waits for the event loop, so the scrolling happens after the constructor and the code that
    // called it have finished. It does not run if the editor is gone by then.
    QTimer::singleShot(0, this, [this] {
        m_textView->scrollToTopOfText();
        m_textView->centerCaretForTypewriter();
    });
}

MarkdownEditorView::~MarkdownEditorView()
{
    // Left to QWidget, the child would be deleted in the base destructor, after the members and so
    // after the coordinator whose engine the view still points to.
    delete m_textView;
}

void MarkdownEditorView::setInputs(const EditorInputs& inputs)
{
    m_inputs = inputs;
    refreshFromInputs();
}

void MarkdownEditorView::refreshFromInputs()
{
    applyScrollLock();
    m_textView->setPasteBlocked(!m_inputs.allowsPaste);
    m_textView->setLocksEarlierParagraphs(!m_inputs.allowsEarlierParagraphs);

    // Kept to compare with the settings read next, so that a refresh for another reason asks for
    // no new proofreading.
    const EditorSettings before = m_settings;
    m_settings = EditorSettings::read(UserDefaults::standard());
    applyWritingAssistance();
    const bool checksChanged
        = before.spellingEnabled != m_settings.spellingEnabled || before.grammarEnabled != m_settings.grammarEnabled;
    // Asked after applyWritingAssistance, so the new switches have been handed over before the
    // check is requested.
    if (checksChanged && m_coordinator->hooks.checkProofreadingSoon)
        m_coordinator->hooks.checkProofreadingSoon(0.1);

    m_coordinator->setTheme(m_inputs.theme);
    m_textView->setTypewriterScrolling(m_inputs.typewriterScrolling);
    applyWritingPrompt();
    m_coordinator->setFocusHighlighting(m_inputs.focusHighlighting);
    m_coordinator->setPaper(m_inputs.paper.value_or(PageMarkers::localePaper()));
    m_coordinator->setShowsMarkdown(m_inputs.showsMarkdown, true);
    m_coordinator->setDocumentURL(m_inputs.fileURL, true);
    m_coordinator->setAssets(m_inputs.assets);
    m_coordinator->setController(m_inputs.editor);
    m_coordinator->replaceFromDocument();
}

void MarkdownEditorView::applyScrollLock()
{
    m_textView->setScrollLocked(!m_inputs.allowsScrolling);
}

void MarkdownEditorView::applyWritingPrompt()
{
    const QString prompt = m_settings.shownPrompt();
    QString& shown = m_textView->canvas().writingPrompt;
    // Refreshes come often with the same prompt; leaving here spares a repaint of the whole
    // viewport.
    if (shown == prompt)
        return;
    shown = prompt;
    m_textView->viewport()->update();
}

void MarkdownEditorView::applyWritingAssistance()
{
    // Spelling and grammar reach the proofreader; the other switches have no engine here.
    if (m_coordinator->hooks.setProofreadingChecks)
        m_coordinator->hooks.setProofreadingChecks(m_settings.spellingEnabled, m_settings.grammarEnabled);
}

bool MarkdownEditorView::isNewScreenplayTemplate() const
{
    const MarkdownDocument& document = m_inputs.document->document();
    // The text must match exactly: a template with one character changed no longer counts, and an
    // empty document never does.
    return document.screenplay() && !document.text().isEmpty() && document.text() == MarkdownFile::newScreenplayText;
}

} // namespace bw
