#pragma once

#include "editor/input/EditCommand.h"
#include "editor/view/DecidedChange.h"
#include "editor/view/ProofreadingIssue.h"
#include "engine/EditKind.h"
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
// has a default, so a view without a client allows every change, handles every command itself and
// offers nothing beyond its own menu items.
class TextViewClient {
public:
    virtual ~TextViewClient() = default;

    // Asked once for a whole change, before any character moves: the change to make in its place,
    // which the view makes without asking again, or none when refused.
    virtual std::optional<DecidedChange> decideChange(const ProposedChange& change, EditKind kind);
    virtual void didChangeText() {}
    // The selection the view takes instead of the proposed one.
    virtual TextRange willChangeSelection(TextRange old, TextRange proposed);
    virtual void didChangeSelection() {}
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

    // The code ranges of the text, for the bubbles and note jumps; by default the text is parsed.
    virtual std::vector<TextRange> codeRangesIn(const QString& text) const;
};

} // namespace bw
