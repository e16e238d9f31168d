/*
 * Stands between a text view and an optional real client, so a test can watch, block or answer
 * what the view asks. Calls take one of three paths: some are noted and passed on, some are
 * answered by a test's callback or value when one is set, and the rest go straight through.
 * Proposed changes are also held against floor before they are passed on. Without a client behind
 * it, a plain TextViewClient held as a member takes the calls, so forwarding needs no null check.
 */
#pragma once

#include "editor/view/TextViewClient.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace bw::test {

// Records the changes the view proposes and refuses every one that starts before floor. Behind it may
// stand a real client (an editor's coordinator), which gets every question the test does not
// answer itself.
class FakeClient : public TextViewClient {
public:
    // One proposed change as the view sent it, kept whether or not it was then refused.
    struct Asked {
        std::vector<TextReplacement> replacements;
        EditKind kind;
    };

    // The client behind is borrowed, not owned, and has to outlive this one. Passing null selects
    // the member m_defaults, which keeps m_behind non-null.
    explicit FakeClient(TextViewClient* behind = nullptr) : m_behind(behind ? behind : &m_defaults) {}

    // A whole new text is the view's load, not a change the writer proposed: it is not recorded.
    ChangeOutcome proposeChange(const ProposedChange& change, EditKind kind) override
    {
        // Returning here also skips the floor check, so a load that replaces the text from 0 gets
        // through even when floor is higher.
        if (kind == EditKind::reload)
            return m_behind->proposeChange(change, kind);
        // Recorded ahead of the floor check so that tests can see refused proposals too.
        asked.push_back({change.replacements, kind});
        // One replacement below floor refuses the whole change. With floor at 5, replacements at 7
        // and 3 are both dropped, and the client behind hears nothing of them; a replacement at
        // exactly 5 passes.
        for (const TextReplacement& r : change.replacements)
            if (r.range.location < floor)
                return ChangeOutcome::refused;
        return m_behind->proposeChange(change, kind);
    }
    TextRange willChangeSelection(TextRange old, TextRange proposed) override
    {
        // Runs before the client behind decides, so a test can act in the middle of a selection
        // change. It has no say in the resulting range.
        if (onSelection)
            onSelection();
        return m_behind->willChangeSelection(old, proposed);
    }
    void didChangeSelection(const EngineUpdate& update) override { m_behind->didChangeSelection(update); }
    bool doCommand(EditCommand command) override
    {
        commands.push_back(command);
        return m_behind->doCommand(command);
    }
    void columnWidthDidChange() override
    {
        ++columnWidthChanges;
        m_behind->columnWidthDidChange();
    }
    void didLayOut() override { m_behind->didLayOut(); }
    void checkboxClicked(qsizetype location) override { m_behind->checkboxClicked(location); }
    void calloutFoldClicked(qsizetype location) override { m_behind->calloutFoldClicked(location); }
    bool linkClicked(const QString& link, qsizetype index) override
    {
        // The callback takes the place of the client behind rather than adding to it: once set,
        // its result is final, even when it is false.
        return onLinkClick ? onLinkClick(link, index) : m_behind->linkClicked(link, index);
    }
    // Recorded only: a test never hands a link to the desktop.
    void openLink(const QString& link) override { opened << link; }
    LinkMenuHandling* linkMenu() override { return links ? links : m_behind->linkMenu(); }
    void addContextMenuItems(QMenu& menu, qsizetype index) override
    {
        // Runs first, so items the test appends stand before those the client behind appends.
        // Unlike the link callback, it does not keep the call from going on.
        if (onContextMenu)
            onContextMenu(menu, index);
        m_behind->addContextMenuItems(menu, index);
    }
    std::optional<QRectF> outlineButtonZone() const override
    {
        // An unset value means the test has no opinion, so a test cannot use it to force the
        // answer that there is no zone.
        return outlineButton ? outlineButton : m_behind->outlineButtonZone();
    }
    std::optional<QVariantMap> mediaForCopy(const QString& copied) override
    {
        return onMediaForCopy ? onMediaForCopy(copied) : m_behind->mediaForCopy(copied);
    }
    bool pasteWithMedia(const QString& pasted, const QVariantMap& payload) override
    {
        return onPasteWithMedia ? onPasteWithMedia(pasted, payload) : m_behind->pasteWithMedia(pasted, payload);
    }
    bool insertImage(const QByteArray& data, const QString& ext, const QString& base,
        std::optional<qsizetype> location, std::optional<QUrl> source) override
    {
        return onImageInsert ? onImageInsert(data, ext, base, location, source)
                             : m_behind->insertImage(data, ext, base, location, source);
    }
    std::optional<ProofreadingIssue> nextProofreadingIssue(qsizetype after) override
    {
        return onNextIssue ? onNextIssue(after) : m_behind->nextProofreadingIssue(after);
    }
    void proofreadingStepped() override
    {
        ++proofreadingSteps;
        m_behind->proofreadingStepped();
    }
    void showSpellingWord(const QString& word) override
    {
        spellingWords << word;
        m_behind->showSpellingWord(word);
    }
    void showSpellingPanel() override { m_behind->showSpellingPanel(); }
    std::vector<TextRange> codeRangesIn(const QString& text) const override { return m_behind->codeRangesIn(text); }

    // At 0 no change with a non-negative start is refused; raise it to protect the beginning of
    // the text.
    qsizetype floor = 0;
    std::vector<Asked> asked;
    int columnWidthChanges = 0;
    int proofreadingSteps = 0;
    std::vector<EditCommand> commands;
    QStringList opened;
    QStringList spellingWords;
    // The callbacks and values from here on are optional: while unset, the matching question goes
    // to the client behind.
    std::function<void()> onSelection;
    std::function<bool(const QString& link, qsizetype index)> onLinkClick;
    LinkMenuHandling* links = nullptr;
    std::function<void(QMenu& menu, qsizetype index)> onContextMenu;
    std::optional<QRectF> outlineButton;
    std::function<std::optional<QVariantMap>(const QString& copied)> onMediaForCopy;
    std::function<bool(const QString& pasted, const QVariantMap& payload)> onPasteWithMedia;
    std::function<bool(const QByteArray& data, const QString& ext, const QString& base,
        std::optional<qsizetype> location, std::optional<QUrl> source)>
        onImageInsert;
    std::function<std::optional<ProofreadingIssue>(qsizetype after)> onNextIssue;

private:
    TextViewClient m_defaults;
    // Points at m_defaults or at a client owned elsewhere.
    TextViewClient* m_behind;
};

} // namespace bw::test
