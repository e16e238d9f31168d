/*
 * Finds the range at the caret that a completion would replace, asks the source for words and puts
 * the chosen one over that range. refresh() stores the range and presents the words, and insert()
 * relies on the range stored last. The text at the last closing is kept, so that show() stays
 * quiet until the text differs from it.
 */
#include "editor/view/TextViewCompletions.h"

#include "document/WikiLinks.h"
#include "editor/completion/CompletionList.h"
#include "editor/completion/CompletionSource.h"
#include "editor/completion/ScreenplayCompletion.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"

namespace bw {

TextViewCompletions::TextViewCompletions(MarkdownTextView& view)
    : m_view(view)
    , m_list(new CompletionList(view.viewport()))
{
    // A dismissal signalled by the list counts as a closing too, so that show() does not bring it
    // back over the same text.
    QObject::connect(m_list, &CompletionList::dismissed, &view, [this] { m_closedAt = m_view.text(); });
}

std::optional<TextRange> TextViewCompletions::rangeForUserCompletion() const
{
    const TextRange selection = m_view.selectedRange();
    if (!selection.isEmpty())
        return std::nullopt;
    const QString& string = m_view.text();
    const qsizetype caret = selection.location;
    const MarkdownDocument& document = m_view.engine().document();
    if (document.screenplay()) {
        const Screenplay* parsed = document.text() == string ? &*document.screenplay() : nullptr;
        if (const auto offer = ScreenplayCompletion::offer(string, caret, parsed))
            return offer->range;
    }
    if (const auto partial = WikiLinks::partial(string, caret))
        return partial;
    // With the text "say hel" and the caret at 7, start walks back to 4 and the range is {4, 3};
    // right after a space the range is empty.
    qsizetype start = caret;
    while (start > 0 && string.at(start - 1).isLetterOrNumber())
        --start;
    return TextRange{start, caret - start};
}

bool TextViewCompletions::isShowing() const
{
    return !m_list->isHidden();
}

void TextViewCompletions::show()
{
    if (isShowing() || m_closedAt == m_view.text())
        return;
    refresh();
}

void TextViewCompletions::refresh()
{
    const std::optional<TextRange> range = rangeForUserCompletion();
    const Completions found = range && m_source ? m_source->completions(*range) : Completions{};
    if (found.words.isEmpty()) {
        close();
        return;
    }
    m_range = *range;
    m_list->present(found.words, found.selectedIndex, m_view.caretViewportRect().toAlignedRect());
}

void TextViewCompletions::close()
{
    if (!isShowing())
        return;
    m_list->hide();
    m_closedAt = m_view.text();
}

void TextViewCompletions::insert(const QString& word)
{
    m_closedAt = m_view.text();
    // A copy, so that the range holds even if the change leads to a refresh() that sets m_range
    // anew.
    const TextRange range = m_range;
    if (m_source)
        m_source->insertCompletion(range, word);
    else
        m_view.applyChange({{range, word}}, EditKind::command, {range.location + word.size(), 0});
}

} // namespace bw
