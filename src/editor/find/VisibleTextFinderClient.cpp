/*
 * Gives a find bar the view's text without its hidden markup, and turns positions in that text
 * into positions in the real one. visibleText() builds the text once and keeps it, and the
 * selection, scrolling and replacement methods map through this same copy. m_isMapped records
 * whether the copy came from a map or from raw text, which isOutdated() and replaceAll() rely on.
 * Nothing here listens to the view, so dropCache() has to be called when its text changes by other
 * means.
 */
#include "editor/find/VisibleTextFinderClient.h"

#include "editor/view/HiddenMarkdownSource.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/HiddenMarkdown.h"

namespace bw {

VisibleTextFinderClient::VisibleTextFinderClient(MarkdownTextView* view)
    : m_view(view)
{
}

const VisibleText& VisibleTextFinderClient::visibleText()
{
    if (m_isCached)
        return m_visible;
    const HiddenMarkdown* map = currentMap();
    if (map)
        m_visible.rebuild(*map);
    else
        m_visible.rebuild(m_view ? m_view->text() : QString(), {}, {});
    m_isMapped = map != nullptr;
    m_isCached = true;
    return m_visible;
}

bool VisibleTextFinderClient::isOutdated() const
{
    // A copy built from a map does not count as outdated here, even if the map has changed since.
    return m_isCached && !m_isMapped && currentMap();
}

const HiddenMarkdown* VisibleTextFinderClient::currentMap() const
{
    const auto* source = m_view ? dynamic_cast<HiddenMarkdownSource*>(m_view->client()) : nullptr;
    return source ? source->hiddenMarkdown() : nullptr;
}

bool VisibleTextFinderClient::isEditable() const
{
    return m_view && m_view->isEditable();
}

TextRange VisibleTextFinderClient::firstSelectedRange()
{
    return visibleText().visible(m_view ? m_view->selectedRange() : TextRange{});
}

void VisibleTextFinderClient::setSelectedRange(TextRange displayed)
{
    if (m_view)
        m_view->setSelectedRange(visibleText().source(displayed));
}

void VisibleTextFinderClient::scrollRangeToVisible(TextRange displayed)
{
    if (m_view)
        m_view->scrollRangeToVisible(visibleText().source(displayed));
}

bool VisibleTextFinderClient::replaceCharacters(TextRange displayed, const QString& replacement)
{
    return replaceAll({displayed}, replacement);
}

bool VisibleTextFinderClient::replaceAll(const std::vector<TextRange>& displayed, const QString& replacement)
{
    if (!isEditable() || displayed.empty())
        return false;
    std::vector<TextReplacement> replacements;
    replacements.reserve(displayed.size());
    const VisibleText& visible = visibleText();
    // Read after visibleText(), which may have just set m_isMapped. With a raw copy the map is
    // left out even if the view has one by now, because the ranges were found in raw text.
    const HiddenMarkdown* map = m_isMapped ? currentMap() : nullptr;
    for (const TextRange range : displayed) {
        // A match that runs out of a styled span, or into one, keeps to the spans it takes whole:
        // replacing from its first shown character to its last would strand the span's markers.
        const std::optional<TextRange> source
            = map ? map->replaceableSource(visible.source(range)) : visible.source(range);
        // A range that starts before the previous one ends is dropped, which keeps the list
        // ascending and apart.
        if (source && (replacements.empty() || replacements.back().range.max() <= source->location))
            replacements.push_back({*source, replacement});
    }
    if (replacements.empty())
        return false;
    // The last replacement's text stays selected, where the earlier ones moved it.
    qsizetype shift = 0;
    // Replacing 3 characters at 0 and 3 at 10 with a 5-character text gives a shift of 2, so the
    // selection lands at 12 with length 5.
    for (size_t i = 0; i + 1 < replacements.size(); ++i)
        shift += replacement.size() - replacements[i].range.length;
    const TextRange after{replacements.back().range.location + shift, replacement.size()};
    const bool made = m_view->applyChange(replacements, EditKind::command, after);
    m_isCached = false;
    return made;
}

} // namespace bw
