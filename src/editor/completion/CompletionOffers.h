#pragma once

#include "editor/completion/CompletionSource.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace bw {

class EditorCoordinator;
struct Screenplay;

// The coordinator's side of completion: the words for the text view's list (screenplay offers in a
// screenplay, document names inside an unfinished wiki link elsewhere) and, after each change,
// whether to open the list. The list opens on the next turn of the event loop, never inside the
// change.
class CompletionOffers final : public CompletionSource {
public:
    explicit CompletionOffers(EditorCoordinator& coordinator);

    // The document names a wiki link may take, for the document's URL (empty while untitled):
    // those beside it, then the recent documents. Tests give their own.
    std::function<QStringList(const QUrl& document)> wikiNames;

    Completions completions(TextRange partial) override;
    void insertCompletion(TextRange partial, const QString& word) override;

    void offerWikiNames();
    void offerScreenplayCompletions();

private:
    // The coordinator's parsed script when it is the view's text; none otherwise.
    const Screenplay* currentScreenplay() const;
    bool isScreenplay() const;
    QStringList wikiMatches(TextRange partial) const;
    // The caret the change leaves, when the view is free to open its list there.
    std::optional<qsizetype> caretForOffer() const;
    void showOnNextTurn();

    EditorCoordinator& m_coordinator;
};

} // namespace bw
