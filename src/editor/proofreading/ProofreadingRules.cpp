/*
 * Gathers the ranges a spelling check leaves out and drops the results that meet them. Code and
 * hidden markup come in as ready ranges, link destinations are found by pattern, and links are
 * judged by their visible text. The order of the steps matters: links come last, because their
 * visible text is worked out from the ranges collected before them.
 */
#include "editor/proofreading/ProofreadingRules.h"

#include "document/WikiLinks.h"
#include "engine/HiddenMarkdown.h"
#include "text/AttributedText.h"
#include "text/Regex.h"
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw::ProofreadingRules {

namespace {

// Both comparisons include the ends, so a range from 5 to 10 counts for a region starting at 10.
// Ranges are taken whole, not cut to the region.
template <typename Ranges> void addMeeting(const Ranges& ranges, TextRange region, std::vector<TextRange>& skips)
{
    std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(skips),
        [region](TextRange r) { return r.max() >= region.location && r.location <= region.max(); });
}

// A destination never crosses a line end, so a region of whole lines holds every one meeting it.
void addDestinations(const QString& text, TextRange region, std::vector<TextRange>& skips)
{
    // Only the part between the parentheses is captured, so the link's words stay open to
    // checking.
    static const Regex destination(QStringLiteral(R"(\]\(([^)\n]*)\))"));
    destination.enumerateMatches(
        text, region, [&](const RegexMatch& match, bool&) { skips.push_back(match.range(1)); });
}

// A link's text as the writer sees it: without what is skipped already (hidden markup, the
// destination), and without the brackets in front when the markup shows.
QString shownText(const QString& text, TextRange run, const SortedRanges& skipped)
{
    // Collects the pieces between the gaps: a run from 10 to 30 with gaps 10 to 12 and 20 to 30
    // shows 12 to 20.
    QString shown;
    qsizetype at = run.location;
    for (const TextRange gap : skipped.meeting(run)) {
        if (gap.location > at)
            shown += QStringView(text).mid(at, gap.location - at);
        // A gap may overlap the one before it or start ahead of the run; the maximum keeps the
        // position from moving back.
        at = std::max(at, gap.max());
    }
    if (at < run.max())
        shown += QStringView(text).mid(at, run.max() - at);
    qsizetype first = 0;
    while (first < shown.size() && !shown[first].isLetterOrNumber())
        ++first;
    return shown.mid(first);
}

bool looksLikeAddress(const QString& shown)
{
    return shown.contains(QStringLiteral("://")) || shown.toLower().startsWith(QStringLiteral("www."));
}

void addLinks(const AttributedText& text, TextRange region, std::vector<TextRange>& skips)
{
    const SortedRanges skipped(skips);
    text.enumerateAttribute(TextAttribute::link, region, [&](const TextAttributes& a, TextRange run) {
        if (!a.link)
            return;
        // A wiki link is skipped whole, as is a link showing an address; the words of other links
        // are still checked.
        if (WikiLinks::name(*a.link) || looksLikeAddress(shownText(text.string(), run, skipped)))
            skips.push_back(run);
    });
}

} // namespace

std::vector<TextRange> skips(const AttributedText& text, const std::vector<TextRange>& code,
    const HiddenMarkdown* hidden, std::optional<TextRange> region)
{
    // No region means the whole text, and a region reaching past the end is cut to the text's
    // length.
    const TextRange within = region.value_or(TextRange{0, text.length()}).clampedTo(text.length());
    std::vector<TextRange> result;
    addMeeting(code, within, result);
    if (hidden) {
        addMeeting(hidden->runs, within, result);
        addMeeting(hidden->atoms, within, result);
    }
    addDestinations(text.string(), within, result);
    addLinks(text, within, result);
    return result;
}

std::vector<TextRange> filter(const std::vector<TextRange>& results, const std::vector<TextRange>& skipping)
{
    // The ranges arrive grouped by kind, not by position, and are put into a SortedRanges once for
    // all the lookups. A result that meets a skipped range is dropped entirely, and the rest keep
    // their order, which the search through the marks needs.
    const SortedRanges skipped(skipping);
    std::vector<TextRange> kept;
    std::copy_if(results.begin(), results.end(), std::back_inserter(kept),
        [&](TextRange result) { return !skipped.meets(result); });
    return kept;
}

} // namespace bw::ProofreadingRules
