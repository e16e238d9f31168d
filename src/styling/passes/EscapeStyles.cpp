/*
 * Goes through backslash escapes and character references in the pass's blocks, leaving out code,
 * placed formulas and inline math. An escape only has its backslash recorded as a delimiter; a
 * reference gets a substitute glyph on its first character and the rest hidden. It reads the
 * result's code ranges and placed formulas, so the passes that fill them come earlier.
 */
#include "styling/passes/EscapeStyles.h"

#include "document/markdown/MarkdownDocument.h"
#include "styling/CharacterReferences.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/Regex.h"

namespace bw::EscapeStyles {

namespace {

std::vector<TextRange> formulaRanges(const QString& text, TextRange block)
{
    std::vector<TextRange> ranges;
    if (!QStringView(text).mid(block.location, block.length).contains(u'$'))
        return ranges;
    for (const RegexMatch& match : MarkdownStyler::inlineMath().matches(text, block))
        ranges.push_back(match.range());
    return ranges;
}

// Character references found in text order go to found, merged into the result's glyphs at the end:
// written one by one among the list markers already there, each would move the markers after it.
void styleMatch(StylingRun& run, TextRange match, GlyphSubstitutions& found)
{
    const QString& text = run.text();
    if (text[match.location] == u'\\') {
        run.result.recordDelimiters(match, 1, 0);
        return;
    }
    const auto character = CharacterReferences::character(text.mid(match.location, match.length));
    // One glyph stands for one UTF-16 unit, so a reference to a character that needs two, such as
    // an emoji, stays as typed. For "&amp;" at 10 the glyph goes to 10, and 11 to 15 is hidden.
    if (!character || character->size() != 1)
        return;
    found.insert_or_assign(match.location, character->front().unicode());
    run.result.hiddenRanges.push_back({match.location + 1, match.length - 1});
}

} // namespace

// Matches do not overlap and an escape takes its second character with it, so "\&amp;" is one
// escaped ampersand and not a reference.
const Regex& escapePattern()
{
    static const Regex pattern(QStringLiteral(
        "\\\\(?:[!-/:-@\\[-`{-~]|\\n)|&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
    return pattern;
}

void apply(StylingRun& run)
{
    if (!run.scopeContains(u"\\") && !run.scopeContains(u"&"))
        return;
    const QString& text = run.text();
    GlyphSubstitutions found;
    for (const BlockRange* block : run.passBlocks()) {
        if (run.result.isPlacedFormula(block->utf16Range))
            continue;
        // Formulas keep their backslashes and ampersands.
        const std::vector<TextRange> formulas = formulaRanges(text, block->utf16Range);
        escapePattern().enumerateMatches(text, block->utf16Range, [&](const RegexMatch& match, bool&) {
            const TextRange range = match.range();
            if (!run.result.overlapsCode(range) && !overlapsAny(formulas, range))
                styleMatch(run, range, found);
        });
    }
    run.result.glyphSubstitutions.assign(found);
}

} // namespace bw::EscapeStyles
