#pragma once

#include "analytics/UsageFeature.h"
#include "editor/coordinator/EditSession.h"
#include "editor/coordinator/EditorHooks.h"
#include "editor/proofreading/Proofreader.h"
#include "editor/view/HiddenMarkdownSource.h"
#include "editor/view/TextViewClient.h"
#include "engine/TypingPast.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>


class QPageSize;

namespace bw {

class BundleAssets;
class CommandHost;
class CommentEditing;
class CompletionOffers;
class CoordinatorSurface;
class DocumentBinding;
class DocumentEngine;
class EditPresenter;
class RestyleScheduler;
class EditorController;
class InputHandlers;
class LinkEditing;
class MarkdownStyler;
class MarkdownTextView;
class MediaInsertion;
class PageMarkers;
class TextCanvas;
class ViewMediaSurface;
class UrlOpener;
struct HiddenMarkdown;
struct MarkdownTheme;

// Turns keystrokes into Markdown and Markdown into styled text for one editor. It owns the
// document's engine; every change the view proposes and every edit of its own goes to an edit
// session, which decides it and makes it through the engine as one undoable step, and the
// session's step goes to the presenter, which shows it once.
class EditorCoordinator final : public QObject, public TextViewClient, public HiddenMarkdownSource {
    Q_OBJECT

public:
    EditorCoordinator(DocumentBinding& document, std::shared_ptr<MarkdownStyler> styler, QObject* parent = nullptr);
    ~EditorCoordinator() override;

    DocumentEngine& engine() const { return *m_engine; }
    MarkdownStyler& styler() const;
    // Becomes the view's client. The view works on engine().
    void setTextView(MarkdownTextView* view);
    MarkdownTextView* view() const { return m_view; }
    // The Markdown editing rules; without them every key is left to the view.
    void setInputHandlers(std::shared_ptr<const InputHandlers> handlers);
    // Becomes its host; refreshed after edits and caret moves.
    void setController(EditorController* controller);
    EditorController* controller() const;
    // Makes this editor's proofreader over the service (which outlives it) and installs it in the
    // hooks; a second call replaces it.
    void startProofreading(SpellingService& spelling, std::unique_ptr<Proofreader::Timer> timer = {});
    Proofreader* proofreader() const { return m_proofreader.get(); }
    EditorHooks hooks;
    // The document's pending media, shared with its file; none while the window gives none.
    void setAssets(std::shared_ptr<BundleAssets> assets) { m_assets = std::move(assets); }
    const std::shared_ptr<BundleAssets>& assets() const { return m_assets; }
    // Pictures and other media pasted, dropped or chosen with the Media command.
    MediaInsertion& media() const { return *m_media; }
    // Counts the features the writer uses; the shared recorder unless a test listens.
    std::function<void(UsageFeature)> countUsage;
    // The words of the view's completion list, offered after each change.
    CompletionOffers& completionOffers() const { return *m_completionOffers; }
    // The link popup, clicks on links and the view's link menu items.
    LinkEditing& linkEditing() const { return *m_linkEditing; }
    // The comment popup and the comment items of the view's context menu.
    CommentEditing& commentEditing() const { return *m_commentEditing; }
    // Gives the beep of a refused change.
    void refuse();

    // TextViewClient: the text view's questions and what it reports.
    ChangeOutcome proposeChange(const ProposedChange& change, EditKind kind) override;
    TextRange willChangeSelection(TextRange old, TextRange proposed) override;
    void didChangeSelection(const EngineUpdate& update) override;
    bool doCommand(EditCommand command) override;
    void columnWidthDidChange() override;
    // A task box's click toggles it and a callout's arrow folds it: one undoable change each.
    void checkboxClicked(qsizetype location) override;
    void calloutFoldClicked(qsizetype location) override;
    bool linkClicked(const QString& link, qsizetype index) override;
    void openLink(const QString& link) override;
    LinkMenuHandling* linkMenu() override;
    void addContextMenuItems(QMenu& menu, qsizetype index) override;
    std::optional<QVariantMap> mediaForCopy(const QString& copied) override;
    bool pasteWithMedia(const QString& pasted, const QVariantMap& payload) override;
    bool insertImage(const QByteArray& data, const QString& ext, const QString& base,
        std::optional<qsizetype> location, std::optional<QUrl> source) override;
    std::optional<ProofreadingIssue> nextProofreadingIssue(qsizetype after) override;
    void proofreadingStepped() override;
    void showSpellingWord(const QString& word) override;
    void showSpellingPanel() override;
    // The last styling's, whatever text is asked about: the view asks about its own.
    std::vector<TextRange> codeRangesIn(const QString& text) const override;

    // The map of hidden markup for the text and styling as they are; none while an input method
    // composes, without a view, or while part of the text waits for its first styling.
    const HiddenMarkdown* hiddenMarkdown() const override;

    // A key handler's edit, a command, a task box or a callout fold: one undoable change; false
    // when refused.
    bool apply(const ProposedChange& edit);
    // Sets a selection an editing command chose: it is the command's, and hidden markup does not
    // move it.
    void select(TextRange selection);
    // What editing maps its selections and changes through: hiddenMarkdown(), also while part of
    // the text waits for its first styling.
    const HiddenMarkdown* editingMap() const;
    const InputHandlers& inputHandlers() const { return *m_handlers; }
    TypingPast& typing() { return m_typing; }
    EditPresenter& presenter() const { return *m_presenter; }
    // The commands the window's controller reaches and the key commands of the view.
    CommandHost& commands() const { return *m_commands; }

    // Settings pushed from the window. Each does nothing when the value is the one in use.
    void setTheme(const MarkdownTheme& theme);
    void setShowsMarkdown(bool shows, bool restyle);
    void setDocumentURL(const std::optional<QUrl>& url, bool restyle);
    // Wiki links resolve against the folder that holds the document.
    static void refreshFolderIndex(const std::optional<QUrl>& url);
    void setFocusHighlighting(bool on);
    // A screenplay's page markers count the pages of this paper.
    void setPaper(const QPageSize& paper);
    // The bound document's text differs from the view's: it was replaced from outside.
    void replaceFromDocument();
    // A caret that a new text put in front of hidden markup goes where the writer's caret rests.
    void restCaret();
    // Restyles, full passes in idle slices, width settling and pictures arriving.
    RestyleScheduler& restyling() const { return *m_restyling; }

    // The screenplay's page starts shown in the view.
    PageMarkers& pageMarkers() const { return *m_pageMarkers; }

signals:
    // A change was refused: before the editing floor, or an edit that no longer fits the text.
    void beeped();

private:
    TextRange selectionKeptThrough(const TextChange& change) const;
    void installEditors();
    EditSession session();
    // What the view shows, as the session decides over it.
    EditSession::Scene scene() const;
    // Decides the change, makes it and shows it; false when refused.
    bool propose(const ProposedChange& change, EditKind kind, bool own);
    bool write(const ProposedChange& edit, EditKind kind);

    DocumentBinding& m_document;
    std::unique_ptr<DocumentEngine> m_engine;
    QPointer<MarkdownTextView> m_view;
    // The view's canvas; the layout asks it about the room of table images.
    TextCanvas* m_canvas = nullptr;
    std::shared_ptr<const InputHandlers> m_handlers;
    std::unique_ptr<CompletionOffers> m_completionOffers;
    QPointer<EditorController> m_controller;
    std::unique_ptr<Proofreader> m_proofreader;
    TypingPast m_typing;
    std::unique_ptr<PageMarkers> m_pageMarkers;
    std::shared_ptr<BundleAssets> m_assets;
    std::unique_ptr<ViewMediaSurface> m_mediaSurface;
    std::unique_ptr<MediaInsertion> m_media;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<CoordinatorSurface> m_surface;
    std::unique_ptr<LinkEditing> m_linkEditing;
    std::unique_ptr<CommentEditing> m_commentEditing;
    std::unique_ptr<EditPresenter> m_presenter;
    std::unique_ptr<RestyleScheduler> m_restyling;
    std::unique_ptr<CommandHost> m_commands;
};

} // namespace bw
