/*
 * Joins one text view, one Markdown engine and the window's controller. A change from the view
 * enters at proposeChange, and the coordinator's own edits enter at write, which first ends a
 * composition and checks that the edit still fits; both meet in propose, where a session decides
 * and makes the change and the presenter shows the result. A text replaced from outside skips the
 * deciding and goes in as a reload. Settings are written into the shared styler and followed by a
 * restyle. Until setTextView has run, edits and selection changes do nothing, and the proofreading
 * hooks may be empty, so calls to them are guarded.
 */
#include "editor/coordinator/EditorCoordinator.h"

#include "analytics/UsageData.h"
#include "canvas/TableImageRoom.h"
#include "canvas/TextCanvas.h"
#include "commands/TaskBox.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"
#include "document/files/BundleAssets.h"
#include "document/files/FolderIndex.h"
#include "document/files/MarkdownFile.h"
#include "document/markdown/MarkdownExtensions.h"
#include "editor/completion/CompletionOffers.h"
#include "editor/coordinator/CommandHost.h"
#include "editor/coordinator/CoordinatorSurface.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditPresenter.h"
#include "editor/coordinator/EditSession.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/RestyleScheduler.h"
#include "editor/coordinator/SelectionMapping.h"
#include "editor/input/InputHandlers.h"
#include "editor/media/CopiedMedia.h"
#include "editor/media/MediaInsertion.h"
#include "editor/media/ViewMediaSurface.h"
#include "editor/popups/CommentEditing.h"
#include "editor/popups/DesktopUrlOpener.h"
#include "editor/popups/LinkEditing.h"
#include "editor/proofreading/SpellingPanel.h"
#include "editor/screenplay/PageMarkers.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/CommentAuthor.h"
#include "shell/WikiLinkOpener.h"
#include "styling/MarkdownStyler.h"
#include "text/TextDifference.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// More than the largest screen shows in small type.
constexpr qsizetype mostFirstScreenCharacters = 16384;

// An open styles the top of the text first, before the view can say what it shows: as many
// characters as the primary screen holds in the body type, with lines half as long
// again as the measure and twice that for hidden markup. Slices style what the view shows past it
// first.
qsizetype firstScreenCharacters(const MarkdownTheme& theme)
{
    // With a 1080 pixel high work area and 20 pixel lines this gives 54 lines; at 80 characters a
    // line, 54 * 80 * 1.5 * 2 = 12960 characters. A 2160 pixel area would give 25920 and is cut to
    // 16384. Without a screen or a usable line height the cap itself is the answer, which also
    // avoids dividing by zero.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal lineHeight = QFontMetricsF(theme.bodyFont).lineSpacing();
    if (!screen || lineHeight <= 0)
        return mostFirstScreenCharacters;
    const qreal lines = std::ceil(screen->availableGeometry().height() / lineHeight);
    const qreal characters = lines * theme.contentWidthInCharacters * 1.5 * 2;
    return std::min(mostFirstScreenCharacters, qsizetype(characters));
}

} // namespace

// The styler must not be null: its theme is read here to size the first stretch to style. The
// members are built in the order the header declares them, and later ones take references to
// earlier ones, so the engine comes before the presenter and the presenter before the restyle
// scheduler. Moving a declaration in the header changes this order too.
EditorCoordinator::EditorCoordinator(DocumentBinding& document, std::shared_ptr<MarkdownStyler> styler, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_engine(std::make_unique<DocumentEngine>(
          document.document(), styler, TextRange{}, TextRange{0, firstScreenCharacters(styler->theme)}))
    , m_handlers(std::make_shared<InputHandlers>())
    , m_completionOffers(std::make_unique<CompletionOffers>(*this))
    , m_pageMarkers(std::make_unique<PageMarkers>())
    , m_mediaSurface(std::make_unique<ViewMediaSurface>(*this, [this] { refuse(); }))
    , m_media(std::make_unique<MediaInsertion>(
          *m_mediaSurface, CopiedMedia::Stores{m_engine->styler().context.pictures, m_engine->styler().context.media}))
    , m_urlOpener(std::make_unique<DesktopUrlOpener>())
    , m_surface(std::make_unique<CoordinatorSurface>(*this))
    , m_presenter(std::make_unique<EditPresenter>(document, *m_engine, *m_pageMarkers, *m_completionOffers, hooks))
    , m_restyling(std::make_unique<RestyleScheduler>(*m_engine, *m_presenter))
    , m_commands(std::make_unique<CommandHost>(*this))
{
    // Set here rather than passed in, because the presenter is built before the scheduler that
    // this callback reaches.
    m_presenter->stylingPending = [this] { m_restyling->continuePass(); };
    countUsage = [](UsageFeature feature) { UsageData::shared().count(feature); };
    installEditors();
    // Answers only for a text that equals the new screenplay text exactly. One more character, or
    // an empty text, gives no title selection, and the caller then picks the selection by other
    // means.
    hooks.titleSelection = [](const QString& text) -> std::optional<TextRange> {
        if (text.isEmpty() || text != MarkdownFile::newScreenplayText)
            return std::nullopt;
        return ScreenplayExtraCommands::titleSelection;
    };
    // The layout asks this for each line's extra room and gets 0 while there is no view. The view
    // is tested first because m_view turns null by itself when the view is destroyed, while
    // m_canvas is a plain pointer that would keep its old value.
    m_engine->layout().setLineRoom([this](TextRange characters, qreal baselineFromTop) -> qreal {
        return m_view && m_canvas ? TableImageRoom::needed(m_canvas->mathPlacements, characters, baselineFromTop) : 0;
    });
}

// The controller and the view are held weakly and can outlive the coordinator, so both are told to
// let go of it; otherwise their next call would reach a destroyed object.
EditorCoordinator::~EditorCoordinator()
{
    if (m_controller)
        m_controller->setHost(nullptr);
    if (m_view) {
        m_view->setClient(nullptr);
        m_view->setCompletionSource(nullptr);
    }
}

// Builds the link and comment editors, which work through m_surface, so the surface has to exist
// before this runs. Their services are passed as functions, which keeps the clipboard, the clock
// and the stored author name out of the editors themselves.
void EditorCoordinator::installEditors()
{
    // A weak pointer, so that a wiki link opened after the coordinator is gone does nothing.
    const QPointer<EditorCoordinator> self(this);
    LinkEditing::Services links;
    links.clipboardText = []() -> std::optional<QString> {
        const QString text = QGuiApplication::clipboard()->text();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    links.openWikiLink = [self](const QString& name) {
        if (self)
            WikiLinkOpener::open(name, self->styler().documentURL.value_or(QUrl()),
                WindowToken{self->m_view ? self->m_view->window() : nullptr});
    };
    // Lent, not given: m_urlOpener is declared before m_linkEditing in the header, so it is
    // destroyed after it and the pointer stays good for the link editor's whole life.
    links.urlOpener = m_urlOpener.get();
    m_linkEditing = std::make_unique<LinkEditing>(*m_surface, std::move(links));
    CommentEditing::Services comments;
    comments.now = [] { return QDateTime::currentDateTime(); };
    comments.count = [](UsageFeature feature) { UsageData::shared().count(feature); };
    comments.author = [] { return CommentAuthor::current(); };
    comments.rememberAuthor = [](const QString& name) { CommentAuthor::remember(name); };
    m_commentEditing = std::make_unique<CommentEditing>(*m_surface, std::move(comments));
}

MarkdownStyler& EditorCoordinator::styler() const
{
    return m_engine->styler();
}

// The view must not be null, since its canvas is taken at once. The presenter, page markers and
// scheduler are each attached to the same view; one left out would go on without it.
void EditorCoordinator::setTextView(MarkdownTextView* view)
{
    m_view = view;
    m_canvas = &view->canvas();
    view->setClient(this);
    m_presenter->attach(view, m_canvas);
    m_pageMarkers->attach(view);
    m_restyling->attach(view);
    view->setCompletionSource(m_completionOffers.get());
    if (hooks.checkProofreadingSoon)
        hooks.checkProofreadingSoon(0.5);
}

EditorController* EditorCoordinator::controller() const
{
    return m_controller;
}

// The hooks capture the proofreader as a plain pointer, so they are set again on each call, when
// the previous proofreader has just been destroyed. The spelling service is kept by reference and
// must live longer than this object.
void EditorCoordinator::startProofreading(SpellingService& spelling, std::unique_ptr<Proofreader::Timer> timer)
{
    m_proofreader = std::make_unique<Proofreader>(*this, spelling, std::move(timer));
    Proofreader* proofreader = m_proofreader.get();
    hooks.checkProofreadingSoon = [proofreader](double seconds) { proofreader->checkSoon(seconds); };
    hooks.nextProofreadingIssue = [proofreader](qsizetype after) { return proofreader->next(after); };
    // The hook carries two flags, and only the first, for spelling, is used here.
    hooks.setProofreadingChecks = [proofreader](bool spelling, bool) { proofreader->setSpellingChecked(spelling); };
    hooks.showSpellingWord
        = [proofreader](const QString& word) { SpellingPanel::shared().showWord(word, proofreader); };
    hooks.showSpellingPanel = [] { SpellingPanel::shared().present(); };
}

// Null is replaced by an empty set of handlers, because session() and inputHandlers() dereference
// m_handlers without a test.
void EditorCoordinator::setInputHandlers(std::shared_ptr<const InputHandlers> handlers)
{
    m_handlers = handlers ? std::move(handlers) : std::make_shared<InputHandlers>();
}

// The old controller loses its host before the new one gets it, so two controllers never command
// the same editor through this object. Passing null only detaches.
void EditorCoordinator::setController(EditorController* controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        m_controller->setHost(nullptr);
    m_controller = controller;
    m_presenter->setController(controller);
    if (m_controller) {
        // The host is set before the controller is marked ready, so whoever reacts to the ready
        // signal already finds a host to send commands to.
        m_controller->setHost(m_commands.get());
        m_controller->setReady(true);
    }
}

// Changes

TextViewClient::ChangeOutcome EditorCoordinator::proposeChange(const ProposedChange& change, EditKind kind)
{
    if (!m_view)
        return ChangeOutcome::leftToView;
    if (kind == EditKind::reload) {
        // A whole new text, as a load gives it: no rule has a say.
        EditSession session = this->session();
        m_presenter->showStep(session.make(scene(), {DecidedChange{change, kind}, false, true}));
        return ChangeOutcome::made;
    }
    return propose(change, kind, false) ? ChangeOutcome::made : ChangeOutcome::refused;
}

// Takes the scene once and uses it for both deciding and making, so the two steps see the same
// selection, floor and hidden markup. Own is false for changes the view proposes and true for
// those that come through write. The caller must have checked that there is a view. A refusal can
// be silent: it beeps only when the outcome asks for it.
bool EditorCoordinator::propose(const ProposedChange& change, EditKind kind, bool own)
{
    EditSession session = this->session();
    const EditSession::Scene shown = scene();
    const EditSession::Outcome outcome = session.decide(shown, change, kind, own);
    if (!outcome.decided) {
        if (outcome.beeps)
            refuse();
        return false;
    }
    m_presenter->showStep(session.make(shown, outcome));
    return true;
}

// Made anew for each use, so handlers replaced by setInputHandlers count from the next change on.
// What must last between edits is kept in m_typing and the engine.
EditSession EditorCoordinator::session()
{
    return EditSession(*m_engine, m_typing, *m_handlers);
}

// Needs a view; the callers test for one first.
EditSession::Scene EditorCoordinator::scene() const
{
    return {m_view->selectedRange(), m_view->editingFloor(), editingMap(), m_view->isExtendingByCharacter()};
}

void EditorCoordinator::refuse()
{
    QApplication::beep();
    emit beeped();
}

// Selection

TextRange EditorCoordinator::willChangeSelection(TextRange old, TextRange proposed)
{
    // Without a view there is no hidden markup to map through, so the proposed selection stands as
    // it is.
    if (!m_view)
        return proposed;
    return SelectionMapping::map({old, proposed, editingMap(), m_view->isExtendingByCharacter(), m_view->editingFloor(),
        m_view->isMovingByCharacter(), m_view->isExtendingByKey()});
}

void EditorCoordinator::didChangeSelection(const EngineUpdate& update)
{
    if (!m_view)
        return;
    // The typing record learns the new selection before the presenter shows the move.
    m_typing.selectionChanged(m_view->selectedRange());
    m_presenter->showSelectionMove(update);
}

const HiddenMarkdown* EditorCoordinator::hiddenMarkdown() const
{
    // The find bar keeps what it builds until the text changes: a map with stretches still to
    // style would leave their markup in the searched text.
    if (!m_engine->isFullyStyled())
        return nullptr;
    return editingMap();
}

const HiddenMarkdown* EditorCoordinator::editingMap() const
{
    // While an input method composes, the view holds text that has not reached the document, so
    // positions in the engine's map would not match what is on screen.
    if (!m_view || m_view->hasMarkedText())
        return nullptr;
    return &m_engine->hiddenMarkdown();
}

// Key commands

bool EditorCoordinator::doCommand(EditCommand command)
{
    return m_commands->doCommand(command);
}

// Applying edits

bool EditorCoordinator::write(const ProposedChange& edit, EditKind kind)
{
    // No view or a read-only one gives false without a beep; the refusals further down do beep.
    if (!m_view || !m_view->isEditable())
        return false;
    if (m_view->hasMarkedText()) {
        // Nothing reaches the document while composing, so the composition ends first; what it
        // commits moves the text under an edit computed before it.
        const quint64 before = m_engine->text().revision();
        m_view->commitComposition();
        if (m_engine->text().revision() != before) {
            refuse();
            return false;
        }
    }
    if (!EditSession::fits(m_engine->string(), edit)) {
        // Computed on an older text (a popover left open while the text changed): making it
        // would cut the wrong characters or half a character.
        refuse();
        return false;
    }
    return propose(edit, kind, true);
}

// Skips willChangeSelection, which would map the range around hidden markup, and goes through the
// session straight to the presenter.
void EditorCoordinator::select(TextRange selection)
{
    if (m_view)
        m_presenter->showStep(session().select(scene(), selection, true));
}

bool EditorCoordinator::apply(const ProposedChange& edit)
{
    return write(edit, EditKind::command);
}

// Settings from the window

void EditorCoordinator::setTheme(const MarkdownTheme& theme)
{
    if (styler().theme == theme)
        return;
    styler().theme = theme;
    // Cleared together with the theme change and before the restyle, so that no width gathered
    // under the old theme is carried into the new one.
    styler().markerWidths.clear();
    if (m_view) {
        m_view->canvas().theme = theme;
        m_engine->layout().setDefaultFont(theme.bodyFont);
        m_view->updateMeasureInset();
        m_view->viewport()->update();
    }
    m_restyling->restyle(false);
    // Comes after the restyle, since new fonts change line heights and with them the place of the
    // caret's line.
    if (m_view)
        m_view->centerCaretForTypewriter();
}

void EditorCoordinator::setShowsMarkdown(bool shows, bool restyleNow)
{
    if (styler().showsMarkdown == shows)
        return;
    styler().showsMarkdown = shows;
    // Done even when the caller holds the restyle back, so that what was styled in the other mode
    // is not taken as current later.
    m_engine->invalidate();
    if (restyleNow)
        m_restyling->restyle(true);
}

void EditorCoordinator::setDocumentURL(const std::optional<QUrl>& url, bool restyleNow)
{
    if (styler().documentURL == url)
        return;
    styler().documentURL = url;
    // The folder index is refreshed whether or not a restyle follows, so a caller that delays the
    // restyle still gets wiki links looked up in the new folder.
    refreshFolderIndex(url);
    if (restyleNow)
        m_restyling->restyle(false);
}

void EditorCoordinator::refreshFolderIndex(const std::optional<QUrl>& url)
{
    // Keeps the folder and drops the file name: /notes/trip.md becomes /notes/. A document without
    // a location passes an empty URL.
    FolderIndex::shared().refresh(url ? url->adjusted(QUrl::RemoveFilename) : QUrl());
}

void EditorCoordinator::setPaper(const QPageSize& paper)
{
    // The pages are counted again only when the markers report that the paper really changed.
    if (m_pageMarkers->setPaper(paper))
        m_pageMarkers->update(m_engine->document());
}

void EditorCoordinator::setFocusHighlighting(bool on)
{
    if (styler().dimsUnfocusedBlocks == on)
        return;
    styler().dimsUnfocusedBlocks = on;
    m_restyling->restyle(false);
}

void EditorCoordinator::replaceFromDocument()
{
    if (!m_view)
        return;
    // Equal texts end the call here, so the document catching up with the writer's own edits does
    // not cause a reload or lose the undo history.
    const MarkdownDocument& bound = m_document.document();
    if (m_view->text() == bound.text())
        return;
    // At once, even while composing: a stale view would write the old text back over a
    // reverted or reloaded document at the next keystroke. The undo history of the old text
    // goes with it.
    const std::optional<TextRange> title = hooks.titleSelection ? hooks.titleSelection(bound.text()) : std::nullopt;
    // A fresh screenplay selects its title; otherwise the writer's selection is carried through
    // the difference between the old and new text. It has to be worked out now, while the view
    // still holds the old text.
    const TextRange selection
        = title.value_or(selectionKeptThrough(TextDifference::changeBetween(m_view->text(), bound.text())));
    const ProposedChange reload = ProposedChange::replacing({0, m_engine->string().size()}, bound.text(), selection);
    EditSession::Step step = session().make({}, {DecidedChange{reload, EditKind::reload}, false, true});
    // The record of past typing belongs to the old text, so a fresh one replaces it once the
    // reload is made and before it is shown.
    m_typing = TypingPast{};
    m_presenter->showStep(step, false);
    if (hooks.checkProofreadingSoon)
        hooks.checkProofreadingSoon(0.5);
    // The restyle comes before restCaret, which moves the caret by the map of hidden markup and
    // needs that map for the new text.
    m_restyling->restyle(true);
    restCaret();
    // Tests the computed selection, not the view's present one: a caret at 0 that restCaret has
    // just moved behind a heading's mark still scrolls to the very top.
    if (selection.location == 0)
        m_view->scrollToTopOfText();
    else
        m_view->scrollRangeToVisible(selection);
}

// A text opens, or comes back from outside, with its caret at the top, in front of a heading's
// hidden mark: the first words typed would go before the mark and undo the heading.
void EditorCoordinator::restCaret()
{
    // Only a bare caret is moved; a selected title or a selection kept from before stays as it is.
    if (!m_view || !m_view->selectedRange().isEmpty())
        return;
    const TextRange caret = m_view->selectedRange();
    // Asks the usual selection mapping where a caret that has not moved would come to rest, and
    // sets it only if the answer differs.
    if (const TextRange rested = willChangeSelection(caret, caret); rested != caret)
        m_view->setSelectedRange(rested);
}

// Where the writer was, in a text another program changed: a file synced or appended to while it
// is open goes on where the writer was typing, not at the top. A place inside what changed goes to
// the start of the change.
TextRange EditorCoordinator::selectionKeptThrough(const TextChange& change) const
{
    // Say 5 characters at 10 became 8, so the old end is 15 and the length grew by 3. Position 8
    // stays 8, 12 falls back to 10, and 20 becomes 23. The first test includes the start itself,
    // so a caret exactly where text was inserted stays in front of it.
    const auto kept = [&change](qsizetype position) {
        if (position <= change.range.location)
            return position;
        return position >= change.oldEnd() ? position + change.changeInLength() : change.range.location;
    };
    const TextRange old = m_view->selectedRange();
    // Both ends are carried over separately: with the same change a selection from 12 to 20
    // becomes 10 to 23, a length of 13.
    const qsizetype start = kept(old.location);
    return {start, std::max<qsizetype>(kept(old.max()) - start, 0)};
}

// What the view reports

void EditorCoordinator::columnWidthDidChange()
{
    m_restyling->columnWidthDidChange();
}

void EditorCoordinator::checkboxClicked(qsizetype location)
{
    if (!m_view)
        return;
    // The selection stays with its text: moving the caret into the box would reveal its markup
    // and drop the writer's selection.
    if (const auto edit = TaskBox::toggled(m_view->text(), location, m_view->selectedRange()))
        apply(*edit);
}

void EditorCoordinator::calloutFoldClicked(qsizetype location)
{
    if (!m_view)
        return;
    if (auto edit = MarkdownExtensions::toggleFold(m_view->text(), location, m_view->selectedRange().location))
        apply(*edit);
}

bool EditorCoordinator::linkClicked(const QString& link, qsizetype index)
{
    // The modifier keys are read now, at the time of the click, because the view passes only the
    // link and its index.
    return m_linkEditing->clickedOnLink(link, index, QGuiApplication::keyboardModifiers());
}

void EditorCoordinator::openLink(const QString& link)
{
    m_linkEditing->open(QUrl(link));
}

LinkMenuHandling* EditorCoordinator::linkMenu()
{
    return m_linkEditing.get();
}

void EditorCoordinator::addContextMenuItems(QMenu& menu, qsizetype index)
{
    m_commentEditing->addMenuItems(menu, index);
    if (hooks.addContextMenuItems)
        hooks.addContextMenuItems(menu);
}

std::optional<QVariantMap> EditorCoordinator::mediaForCopy(const QString& copied)
{
    // Media added but still pending in the shared assets is handed over as well, so that a picture
    // pasted a moment ago can be copied. Without assets the map is empty.
    const auto waiting = m_assets ? m_assets->added() : std::map<QString, QByteArray>();
    return CopiedMedia::gather(copied, styler().documentURL, waiting);
}

bool EditorCoordinator::pasteWithMedia(const QString& pasted, const QVariantMap& payload)
{
    if (!m_view)
        return false;
    const auto text = CopiedMedia::place(
        pasted, payload, styler().documentURL, m_assets, {styler().context.pictures, styler().context.media});
    // False tells the view that no media was placed and that the text has not been changed here.
    if (!text)
        return false;
    const TextRange range = m_view->selectedRange();
    // Replaces the selection and puts the caret after the new text: 5 characters pasted at 10
    // leave it at 15. The size is taken from the placed text, which can differ in length from what
    // was pasted.
    m_view->applyChange({{range, *text}}, EditKind::paste, {range.location + text->size(), 0});
    return true;
}

bool EditorCoordinator::insertImage(const QByteArray& data, const QString& ext, const QString& base,
    std::optional<qsizetype> location, std::optional<QUrl> source)
{
    return m_media->insertImage(data, ext, base, location, source);
}

std::optional<ProofreadingIssue> EditorCoordinator::nextProofreadingIssue(qsizetype after)
{
    // No proofreader and no further issue look the same to the view: both give nothing.
    if (!hooks.nextProofreadingIssue)
        return std::nullopt;
    if (const auto range = hooks.nextProofreadingIssue(after))
        return ProofreadingIssue{*range, std::nullopt};
    return std::nullopt;
}

void EditorCoordinator::proofreadingStepped()
{
    if (hooks.checkProofreadingSoon)
        hooks.checkProofreadingSoon(0.3);
}

void EditorCoordinator::showSpellingWord(const QString& word)
{
    if (hooks.showSpellingWord)
        hooks.showSpellingWord(word);
}

void EditorCoordinator::showSpellingPanel()
{
    if (hooks.showSpellingPanel)
        hooks.showSpellingPanel();
}

std::vector<TextRange> EditorCoordinator::codeRangesIn(const QString&) const
{
    return m_engine->result().codeRanges.toVector();
}

} // namespace bw
