/*
 * Decides when the text view's completion list opens and what it holds. After a change, the two
 * offer methods look for words at the new caret and, if there are some, schedule
 * showCompletions(); completions() works the words out again when asked for a range, so no words
 * are kept between the two steps. A chosen word goes back through the coordinator as one change.
 */
#include "editor/completion/CompletionOffers.h"

#include "document/WikiLinks.h"
#include "editor/completion/ScreenplayCompletion.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "shell/RecentDocuments.h"
#include "styling/MarkdownStyler.h"
#include "text/LineRule.h"

#include <QPointer>
#include <QTimer>

namespace bw {

namespace {

// Whether the link is already closed after the caret, or goes on with a heading or shown words:
// the chosen name then goes in alone.
bool linkGoesOn(const QString& text, qsizetype caret)
{
    // Looks no further than the caret's line, so a “]]” on a later line does not count.
    const qsizetype lineEnd = LineRule::lineBounds(text, {caret, 0}).contentsEnd;
    const QStringView rest = QStringView(text).mid(caret, lineEnd - caret);
    return rest.startsWith(u"]]") || rest.startsWith(u'|') || rest.startsWith(u'#');
}

} // namespace

CompletionOffers::CompletionOffers(EditorCoordinator& coordinator)
    : wikiNames([](const QUrl& document) { return WikiLinks::names(document, RecentDocuments::urls()); })
    , m_coordinator(coordinator)
{
}

bool CompletionOffers::isScreenplay() const
{
    return m_coordinator.engine().document().screenplay().has_value();
}

const Screenplay* CompletionOffers::currentScreenplay() const
{
    const MarkdownDocument& document = m_coordinator.engine().document();
    const MarkdownTextView* view = m_coordinator.view();
    // A parse of other text would give ranges that do not fit the view; with nullptr,
    // ScreenplayCompletion parses the current text itself when it needs to.
    if (!document.screenplay() || !view || document.text() != view->text())
        return nullptr;
    return &*document.screenplay();
}

Completions CompletionOffers::completions(TextRange partial)
{
    const MarkdownTextView* view = m_coordinator.view();
    if (!view)
        return {};
    const QString& text = view->text();
    const qsizetype caret = partial.max();
    if (isScreenplay()) {
        const auto offer = ScreenplayCompletion::offer(text, caret, currentScreenplay());
        // The chosen word replaces exactly the partial range, so an offer for another range is of
        // no use.
        if (!offer || offer->range != partial)
            return {};
        return {offer->candidates, -1};
    }
    if (WikiLinks::partial(text, caret) != partial)
        return {};
    QStringList words = wikiMatches(partial);
    // After “[[No” the name “Notes” goes in as “Notes]]”; with “|plan]]” behind the caret it goes
    // in as “Notes”.
    if (!linkGoesOn(text, caret)) {
        for (QString& word : words)
            word += QStringLiteral("]]");
    }
    return {words, -1};
}

QStringList CompletionOffers::wikiMatches(TextRange partial) const
{
    // Callers must have checked that there is a view.
    const QString typed = m_coordinator.view()->text().mid(partial.location, partial.length);
    const QUrl document = m_coordinator.styler().documentURL.value_or(QUrl());
    return WikiLinks::matching(typed, wikiNames ? wikiNames(document) : QStringList());
}

void CompletionOffers::insertCompletion(TextRange partial, const QString& word)
{
    m_coordinator.apply(ProposedChange::replacing(partial, word, partial.location + word.size()));
}

std::optional<qsizetype> CompletionOffers::caretForOffer() const
{
    const MarkdownTextView* view = m_coordinator.view();
    // The engine's selection is already the one after the change; the view takes it afterwards.
    const std::optional<TextRange> selection = m_coordinator.engine().selection();
    if (!view || view->isCompleting() || view->isShowingCompletions() || !selection || !selection->isEmpty())
        return std::nullopt;
    return selection->location;
}

void CompletionOffers::offerWikiNames()
{
    const auto caret = caretForOffer();
    if (!caret)
        return;
    const auto partial = WikiLinks::partial(m_coordinator.view()->text(), *caret);
    if (partial && !wikiMatches(*partial).isEmpty())
        showOnNextTurn();
}

void CompletionOffers::offerScreenplayCompletions()
{
    // This only keeps the list from opening by itself; completions() has no such check for shown
    // Markdown.
    if (!isScreenplay() || m_coordinator.styler().showsMarkdown)
        return;
    const auto caret = caretForOffer();
    if (caret && ScreenplayCompletion::offer(m_coordinator.view()->text(), *caret, currentScreenplay()))
        showOnNextTurn();
}

void CompletionOffers::showOnNextTurn()
{
    const QPointer<MarkdownTextView> view = m_coordinator.view();
    // The view is also the timer's context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(0, view, [view] {
        if (view)
            view->showCompletions();
    });
}

} // namespace bw
