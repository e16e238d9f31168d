#pragma once

#include "editor/input/EditCommand.h"
#include "editor/view/ProofreadingIssue.h"
#include "engine/EditKind.h"
#include "engine/EngineUpdate.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <vector>

class QMenu;

namespace bw {

class LinkMenuHandling;

// What the text view reports to the editor that owns it, and the few things it asks. Each answer
// has a default, so a view without a client makes every change itself, handles every command
// itself and offers nothing beyond its own menu items.
class TextViewClient {
public:
    // What became of a change the view proposed.
    enum class ChangeOutcome { made, refused, leftToView };

    virtual ~TextViewClient() = default;

    // The writer's change, before any character moves: the client decides what it becomes, makes
    // that through the engine and presents the result to the view. Left to the view, the view makes
    // the change as proposed.
    virtual ChangeOutcome proposeChange(const ProposedChange& change, EditKind kind);
    // The selection the view takes instead of the one the writer proposed (arrow keys, clicks).
    virtual TextRange willChangeSelection(TextRange old, TextRange proposed);
    // The writer moved the selection; the update is the engine's answer to it.
    virtual void didChangeSelection(const EngineUpdate&) {}
    // True when the client handled the command; otherwise the view does its own action.
    virtual bool doCommand(EditCommand command);

    // The column's width moved (not merely its height).
    virtual void columnWidthDidChange() {}
    // The view laid itself out for a new size or new placements.
    virtual void didLayOut() {}

    virtual void checkboxClicked(qsizetype location);
    virtual void calloutFoldClicked(qsizetype location);
    // A click on a link, released where it was pressed: true when handled. A Ctrl+click left
    // unhandled goes to openLink.
    virtual bool linkClicked(const QString& link, qsizetype index);
    // Follows a link: the one opener that decides what may be handed to the desktop.
    virtual void openLink(const QString& link);
    // What the context menu's link items reach; without it they are not offered.
    virtual LinkMenuHandling* linkMenu() { return nullptr; }
    // Adds the client's items to the context menu opened over the character index.
    virtual void addContextMenuItems(QMenu& menu, qsizetype index);
    // The outline button drawn over the text, in viewport coordinates: the pointer is an arrow there.
    virtual std::optional<QRectF> outlineButtonZone() const { return std::nullopt; }
    // Room drawn over at the top of the text.
    virtual qreal topContentInset() const { return 0; }

    // The media a copy of the text carries along, as the clipboard payload.
    virtual std::optional<QVariantMap> mediaForCopy(const QString& copied);
    // Pastes text that came with a media payload; false leaves it to a plain paste.
    virtual bool pasteWithMedia(const QString& pasted, const QVariantMap& payload);
    // Inserts a picture's bytes at the location or the selection; false when not handled.
    virtual bool insertImage(const QByteArray& data, const QString& ext, const QString& base,
        std::optional<qsizetype> location, std::optional<QUrl> source);

    virtual std::optional<ProofreadingIssue> nextProofreadingIssue(qsizetype after);
    // The writer stepped to an issue: the proofreader may check again soon.
    virtual void proofreadingStepped() {}
    // Shows a word in the spelling panel; an empty word when there is no issue.
    virtual void showSpellingWord(const QString& word);
    // Brings the spelling panel forward with the keyboard, as the writer asked to see it.
    virtual void showSpellingPanel() { }

    // The code ranges of the text, for the bubbles and note jumps; by default the text is parsed.
    virtual std::vector<TextRange> codeRangesIn(const QString& text) const;
};

} // namespace bw
