// The editing operations of the hidden-markup map: rewriting typed and deleted edits so that
// hidden markup is neither damaged nor glued to the wrong line, and typing past a styled span.
#include "engine/HiddenMarkdown.h"

#include "text/ComposedCharacters.h"

#include <algorithm>

namespace bw {

namespace {

// An empty view counts as blank too, which is what rewrite passes for a side of a span where the
// deletion leaves nothing.
bool isBlankAfterTrimming(QStringView text)
{
    return text.trimmed().isEmpty();
}

// True for an empty view as well, so a line holding nothing counts as blank in keepingDividers.
bool onlySpacesAndTabs(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The start of the text is tested first, so the character before the position is read only when
// there is one.
bool beginsLine(const QString& text, qsizetype position)
{
    return position <= 0 || text[position - 1] == u'\n';
}

// A footnote reference that starts a line, followed by a colon, begins its definition.
bool startsFootnoteDefinition(const QString& text, TextRange atom, const QString& typed)
{
    return beginsLine(text, atom.location) && QStringView(text).mid(atom.location).startsWith(u"[^")
        && typed.startsWith(u':');
}

// The end of the text is tested first, so a position equal to the size is accepted and not read.
bool endsLine(const QString& text, qsizetype position)
{
    return position >= text.size() || text[position] == u'\n';
}

// Gives the index just after the preceding newline, or 0. A position that already begins a line
// comes back unchanged.
qsizetype lineStartOf(const QString& text, qsizetype position)
{
    while (position > 0 && text[position - 1] != u'\n')
        --position;
    return position;
}

// Gives the index of the newline itself, not the one after it, or the size of the text on the last
// line.
qsizetype lineEndOf(const QString& text, qsizetype position)
{
    while (position < text.size() && text[position] != u'\n')
        ++position;
    return position;
}

// The caret is a position in the text as it stands after the edit, not before it.
ProposedChange caretEdit(TextRange range, const QString& replacement, qsizetype caret)
{
    return ProposedChange::replacing(range, replacement, caret);
}

// Wider than the line helpers above, which split at a newline only: vertical tab, form feed,
// carriage return, next line and the Unicode line and paragraph separators count too.
bool isLineBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return unit == 0x0A || unit == 0x0B || unit == 0x0C || unit == 0x0D || unit == 0x85 || unit == 0x2028
        || unit == 0x2029;
}

// The hidden mark that begins a line and ends at the position, in a screenplay shown styled, where
// the mark decides what the line is.
std::optional<TextRange> decisiveLineMarkEndingAt(const HiddenMarkdown& map, qsizetype position)
{
    if (!map.keepsLineMarks || map.literal)
        return std::nullopt;
    return map.lineMarkEndingAt(position);
}

} // namespace

// The run must be non-empty, begin its line and end exactly at the position. With "# " hidden in
// "# Title", position 2 gives {0, 2}, while position 1 gives nothing because the run ends further
// on.
std::optional<TextRange> HiddenMarkdown::lineMarkEndingAt(qsizetype position) const
{
    const std::optional<TextRange> mark = run(position);
    if (!mark || mark->max() != position || mark->location >= position || !beginsLine(text, mark->location))
        return std::nullopt;
    return mark;
}

// An empty result means there is nothing to rewrite; a range outside the text gets the same
// answer. The rewriting for hidden markup comes first, and the divider check then runs on its
// outcome.
std::optional<ProposedChange> HiddenMarkdown::edit(
    TextRange replacing, const QString& string, TextRange selection) const
{
    if (replacing.location < 0 || replacing.max() > text.size())
        return std::nullopt;
    const std::optional<ProposedChange> rewritten = rewrite(replacing, string, selection);
    // When rewrite has nothing to say, the plain edit still goes through the divider check, since
    // ordinary typing or deleting can also bring a line of text up against a divider.
    const ProposedChange base = rewritten.value_or(caretEdit(replacing, string, replacing.location + string.size()));
    if (auto kept = keepingDividers(base))
        return kept;
    return rewritten;
}

// The order of the steps matters. The range first settles on what a delete key really takes, then
// grows over atoms, then over emptied spans, and only then are the markers to put back collected,
// because they are cut out of the final range.
std::optional<ProposedChange> HiddenMarkdown::rewrite(TextRange asked, const QString& string, TextRange selection) const
{
    if (auto beside = typedBeside(asked, string, selection))
        return beside;

    TextRange range = asked;
    bool forwardDelete = false;
    // Nothing selected, nothing typed and something to remove means a delete key at a caret.
    // Deleting a selection skips this and keeps the range it asked for.
    if (selection.isEmpty() && string.isEmpty() && !asked.isEmpty()) {
        // A range that ends at the caret comes from deleting backwards; otherwise the key deletes
        // forwards.
        const bool backward = asked.max() == selection.location;
        const auto target = deleteKeyTarget(asked, selection.location, backward);
        // An empty edit, not an empty result: the latter would let the asked deletion go ahead and
        // cut into hidden markup.
        if (!target)
            return caretEdit({selection.location, 0}, QString(), selection.location);
        forwardDelete = !backward;
        // Taking a block atom along with the line break has precedence; the break is widened to a
        // paragraph break only when no atom was taken.
        const TextRange joined = joiningLineTakesBlockAtom(*target, backward);
        if (joined != *target)
            range = joined;
        else
            range = paragraphBreak(*target, backward).value_or(*target);
    }

    // Sorted by start: once an atom starts past the range, none after it can meet the range.
    for (auto atom = from(atoms, range.location - longestAtom); atom != atoms.end() && atom->location < range.max();
         ++atom)
        if (atom->intersects(range))
            range = range.unionWith(*atom);

    if (string.isEmpty()) {
        // A span whose content is deleted takes its delimiters with it.
        bool widened = false;
        // Repeats until nothing grows, since removing an inner span can empty the one around it.
        // Deleting the "a" of "**_a_**" starts as {3, 1}; the inner span widens it to {2, 3}, and
        // the next round finds the outer content gone and widens it to {0, 7}.
        for (bool changed = true; changed;) {
            changed = false;
            for (auto at = from(pairs, range.location - longestPair);
                 at != pairs.end() && at->fullRange.location < range.max(); ++at) {
                const InlineElement pair = *at;
                const TextRange content = pair.contentRange;
                if (content.isEmpty() || !content.intersects(range))
                    continue;
                const qsizetype beforeEnd = std::min(content.max(), range.location);
                const qsizetype afterStart = std::max(content.location, range.max());
                // The part of the content left in front of the range. The length is held at zero
                // or more because the range may start before the content, and a length of -1 would
                // mean the rest of the text.
                const QStringView before
                    = QStringView(text).mid(content.location, std::max<qsizetype>(0, beforeEnd - content.location));
                const QStringView after
                    = QStringView(text).mid(afterStart, std::max<qsizetype>(0, content.max() - afterStart));
                // Blank leftovers on both sides count as an emptied span. The last test is what
                // ends the loop: a span already inside the range must not report a change again.
                if (isBlankAfterTrimming(before) && isBlankAfterTrimming(after) && !range.contains(pair.fullRange)) {
                    range = range.unionWith(pair.fullRange);
                    changed = widened = true;
                }
            }
        }
        // Only a removed span may take the blank line beside it; an ordinary deletion leaves the
        // line breaks alone.
        if (widened)
            range = wholeParagraph(range);
    }

    // Pieces of hidden markup that lie in the range and are written back around the typed text.
    std::vector<TextRange> kept;
    if (keepsLineMarks && string.isEmpty() && !literal && !range.isEmpty()) {
        if (beginsLine(text, range.location)) {
            // The mark of the line in which the deletion ends is put back.
            for (auto at = from(runs, range.location); at != runs.end() && at->location <= range.max(); ++at) {
                const TextRange run = *at;
                // Only a run that starts a line, belongs to no inline span and lies wholly in the
                // range is a line mark to restore.
                if (!beginsLine(text, run.location) || opensOrClosesInside(run) || !range.contains(run))
                    continue;
                // Lines the deletion runs past fail this test, since their end lies before the
                // range's end. So does a line whose words are all deleted, and its mark goes with
                // them.
                if (range.max() < lineEndOf(text, run.location) && text[range.max()] != u'\n')
                    kept.push_back(run);
            }
        } else if (text[range.max() - 1] == u'\n') {
            // Joining the next line to this one takes its mark too.
            const auto joined = from(runs, range.max());
            if (joined != runs.end() && joined->location == range.max() && !opensOrClosesInside(*joined))
                range = range.unionWith(*joined);
        }
    }

    // An edit that cuts into a styled span keeps the span's markers, and so does typing over all
    // of its words: a caret rests before hidden opening markers and after a link's hidden address,
    // so a selection of the words alone, or of the words and the spaces a word move takes after
    // them, holds the whole span.
    const bool typedInline = !string.isEmpty() && std::none_of(string.begin(), string.end(), isLineBreak);
    // The containment test comes first, so the two counts below are taken over ranges whose ends
    // are in order.
    const auto showsOnlyWordsOf = [&](const InlineElement& pair) {
        const TextRange content = pair.contentRange;
        const TextRange after{content.max(), range.max() - content.max()};
        return range.contains(content) && visibleCount(content.location, content.max()) > 0
            && visibleCount(range.location, content.location) == 0
            && (visibleCount(after.location, after.max()) == 0 || isMarkupBetweenWords(after));
    };
    for (const InlineElement& pair : near(pairs, range, longestPair)) {
        const TextRange full = pair.fullRange;
        // A span wholly inside the range normally goes with its markers. The exception is inline
        // typing over just its words, where the markers are kept and the new text takes on the
        // style.
        if (!full.intersects(range) || (range.contains(full) && !(typedInline && showsOnlyWordsOf(pair))))
            continue;
        const TextRange opening{full.location, pair.openDelimiterLength};
        const TextRange closing{full.max() - pair.closeDelimiterLength, pair.closeDelimiterLength};
        // Only the part of a delimiter inside the range is put back; the rest was never removed.
        // Typing "n" over {4, 6} of "**dark** x" keeps the closing "**" and gives "**dan**", with
        // the caret at 5.
        for (const TextRange delimiter : {opening, closing}) {
            if (delimiter.isEmpty())
                continue;
            const TextRange part = delimiter.intersection(range);
            if (!part.isEmpty() && delimiter.intersects(range))
                kept.push_back(part);
        }
    }

    // With nothing to put back and the range as asked, the edit can go through untouched if it
    // also meets no hidden run and no atom. If it meets one, a change is still returned, with the
    // caret worked out below.
    if (kept.empty() && range == asked) {
        const auto meets = [&](TextRange other) { return other.intersects(asked); };
        // Runs are apart: only the first that ends past the asked range's start can meet it.
        const size_t run = runs.partitionPoint([&](TextRange r) { return r.max() <= asked.location; });
        const auto nearAtoms = near(atoms, asked, longestAtom);
        if ((run == runs.size() || !meets(runs[run])) && std::none_of(nearAtoms.begin(), nearAtoms.end(), meets))
            return std::nullopt;
    }

    // Spans are visited one after another, so an outer closing marker is collected before an inner
    // opening one. Typing "b" over a styled "**_a_**" collects positions 0, 5, 2 and 4; sorted,
    // they give "**_" in front and "_**" behind, so the text becomes "**_b_**" with the caret at
    // 4.
    std::stable_sort(kept.begin(), kept.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    // Markers the range starts with stay in front of the typed text: typing over "**dark" of
    // "**dark**" gives "**light**", not "light****". A deletion leaves the caret after them, where
    // its text was, so that what it took goes back there.
    QString keptBefore;
    QString keptAfter;
    // End of the last piece put back. A piece that starts before it overlaps what is already kept
    // and is skipped, so no marker is written twice.
    qsizetype takenEnd = -1;
    for (const TextRange part : kept) {
        if (part.location < takenEnd)
            continue;
        // A piece is leading only if it follows the range's start, or the leading pieces before
        // it, without a gap.
        const bool leading = part.location == range.location + keptBefore.size();
        (leading ? keptBefore : keptAfter) += QStringView(text).mid(part.location, part.length);
        takenEnd = part.max();
    }
    // Deleting forwards leaves the caret where it was, unless the range grew to start before it;
    // then the caret goes to the range's start.
    const qsizetype caret = forwardDelete ? std::min(range.location, selection.location)
                                          : range.location + keptBefore.size() + string.size();
    return caretEdit(range, keptBefore + string + keptAfter, caret);
}

// Tells inline markers from line marks: true when a span's first character, or the last one of its
// closing delimiter, lies in the run.
bool HiddenMarkdown::opensOrClosesInside(TextRange run) const
{
    const auto nearby = near(pairs, run, longestPair);
    return std::any_of(nearby.begin(), nearby.end(), [&](const InlineElement& pair) {
        return run.contains(pair.fullRange.location)
            || (pair.closeDelimiterLength > 0 && run.contains(pair.fullRange.max() - 1));
    });
}

// Turns what a delete key asked for into what the reader sees beside the caret, stepping over
// hidden runs. An empty result means the key deletes nothing.
std::optional<TextRange> HiddenMarkdown::deleteKeyTarget(TextRange asked, qsizetype caret, bool backward) const
{
    if (!backward) {
        for (const TextRange atom : near(atoms, {caret, 0}, longestAtom))
            if (atom.location == caret)
                return atom;
        const auto hidden = runContaining(asked.location);
        // A word deleted forward reaches past a span's markers to the word they mark, which goes
        // whole with them.
        if (!hidden || (asked.max() > hidden->max() && opensOrClosesInside(*hidden)))
            return asked;
        // The hidden run is skipped and the visible character after it goes instead. In "a**b**"
        // with the caret at 1, the run {1, 2} is passed over and the "b" at 3 is the target.
        const qsizetype end = hidden->max();
        if (end >= text.size())
            return std::nullopt;
        for (const TextRange atom : near(atoms, {end, 0}, longestAtom))
            if (atom.location == end)
                return atom;
        // A whole composed character is taken, so a surrogate pair or a letter with combining
        // marks is not split.
        return ComposedCharacters::rangeAt(text, end);
    }

    for (const TextRange atom : near(atoms, {caret, 0}, longestAtom))
        if (atom.max() == caret)
            return atom;
    // Deleting backwards at the start of a block does nothing when the line above holds text,
    // because the block would be pulled up onto that line. A blank line above may still be
    // removed.
    if (caret > 0 && text[caret - 1] == u'\n') {
        const auto block = from(blockOnly, caret);
        const qsizetype above = lineStartOf(text, caret - 1);
        if (block != blockOnly.end() && block->location == caret && isBlock(*block)
            && !isBlankAfterTrimming(QStringView(text).mid(above, caret - above)))
            return std::nullopt;
    }
    const auto hidden = runContaining(asked.location);
    if (!hidden)
        return asked;
    // A run at the top of the text has nothing visible before it to delete.
    if (hidden->location == 0 && caret != hidden->max())
        return std::nullopt;
    // The caret stands right after a line's mark. Runs that begin with a pipe or hold inline
    // markers are left to the steps below.
    if (beginsLine(text, hidden->location) && caret == hidden->max() && !opensOrClosesInside(*hidden)
        && text[hidden->location] != u'|') {
        // Without kept line marks, the key removes the mark itself and the line's words stay.
        if (!keepsLineMarks)
            return *hidden;
        if (hidden->location == 0)
            return std::nullopt;
        // With kept marks, the line break above is the target. Back in rewrite, the mark goes too
        // if the line above holds text; if that line is empty, the mark stays with its words.
        return TextRange{hidden->location - 1, 1};
    }
    if (hidden->location == 0)
        return std::nullopt;
    for (const TextRange atom : near(atoms, {hidden->location, 0}, longestAtom))
        if (atom.max() == hidden->location)
            return atom;
    // In "**b**" with the caret at 5, the closing run {3, 2} is skipped and the target is {2, 1}.
    // Rewrite then finds the span emptied and widens the range to {0, 5}.
    return ComposedCharacters::rangeAt(text, hidden->location - 1);
}

// Applies only when the target is a single newline; anything else comes back unchanged. An
// unchanged result also tells rewrite to try paragraphBreak.
TextRange HiddenMarkdown::joiningLineTakesBlockAtom(TextRange target, bool backward) const
{
    if (target.length != 1 || target.max() > text.size() || text[target.location] != u'\n')
        return target;
    if (!backward) {
        const qsizetype start = lineStartOf(text, target.location);
        // Removing an empty line in front of an atom glues no text to it, so only the newline
        // goes.
        if (start == target.location)
            return target;
        const auto atom = from(atoms, target.max());
        if (atom != atoms.end() && atom->location == target.max() && isBlock(*atom))
            return target.unionWith(*atom);
        return target;
    }
    const QStringView rest = QStringView(text).mid(target.max(), lineEndOf(text, target.max()) - target.max());
    // With nothing on the line below, no words would be joined to the atom above, so it stays.
    if (rest.isEmpty())
        return target;
    const auto nearby = near(atoms, {target.location, 0}, longestAtom);
    const auto atom
        = std::find_if(nearby.begin(), nearby.end(), [&](TextRange a) { return a.max() == target.location; });
    if (atom != nearby.end() && isBlock(*atom))
        return atom->unionWith(target);
    return target;
}

// Treats two newlines in a row as one break. In "a\n\nb", deleting backwards from 3 or forwards
// from 1 gives {1, 2}, and the text becomes "ab". An empty result leaves the single newline as the
// target.
std::optional<TextRange> HiddenMarkdown::paragraphBreak(TextRange target, bool backward) const
{
    if (literal || target.length != 1 || target.max() > text.size() || text[target.location] != u'\n')
        return std::nullopt;
    if (inCode(target.location))
        return std::nullopt;
    // The whole stretch of newlines is measured for the block check, though at most two of them
    // are deleted.
    qsizetype before = target.location;
    while (before > 0 && text[before - 1] == u'\n')
        --before;
    qsizetype after = target.max();
    while (after < text.size() && text[after] == u'\n')
        ++after;
    if (besideBlock(before, after))
        return std::nullopt;
    if (backward && target.location > 0 && text[target.location - 1] == u'\n')
        return TextRange{target.location - 1, 2};
    if (!backward && target.max() < text.size() && text[target.max()] == u'\n')
        return TextRange{target.location, 2};
    return std::nullopt;
}

TextRange HiddenMarkdown::wholeParagraph(TextRange range) const
{
    // With words left in front of the range on its line, the paragraph is not gone and its breaks
    // must stay.
    if (!beginsLine(text, range.location))
        return range;
    // The blank line after the paragraph goes with it: for "**a**\n\nb", {0, 5} becomes {0, 7} and
    // "b" is left.
    if (range.max() + 1 < text.size() && text[range.max()] == u'\n' && text[range.max() + 1] == u'\n')
        return {range.location, range.length + 2};
    // The last paragraph has no break after it, so the one before goes: for "b\n\n**a**", {3, 5}
    // becomes {1, 7}.
    if (range.max() == text.size() && range.location >= 2 && text[range.location - 1] == u'\n'
        && text[range.location - 2] == u'\n')
        return {range.location - 2, range.length + 2};
    return range;
}

// In Markdown, a line of dashes right under text makes that text a heading. When an edit would
// bring this about, the divider is rewritten with asterisks, which stay a divider there.
std::optional<ProposedChange> HiddenMarkdown::keepingDividers(const ProposedChange& edit) const
{
    // Only the first replacement is read, and the result is built from it alone, so the edit must
    // hold one.
    const TextReplacement& replaced = edit.replacements.front();
    const qsizetype end = replaced.range.max();
    const auto divider = from(dividers, end);
    // Only a divider that starts at most two characters past the edit is considered.
    if (divider == dividers.end() || divider->location > end + 2)
        return std::nullopt;
    // Dividers of other characters cannot underline a heading and need no change.
    if (!QStringView(text).mid(divider->location, divider->length).trimmed().startsWith(u'-'))
        return std::nullopt;
    const QString between = text.mid(end, divider->location - end);
    // The last line of everything before the divider once the edit is made.
    const qsizetype lineStart = lineStartOf(text, replaced.range.location);
    const QString head = text.mid(lineStart, replaced.range.location - lineStart) + replaced.replacement + between;
    // Without a newline at the end, the divider would not begin a line, and this rewriting does
    // not apply.
    if (!head.endsWith(u'\n'))
        return std::nullopt;
    const QStringView withoutBreak = QStringView(head).chopped(1);
    const QStringView lastLine = withoutBreak.mid(withoutBreak.lastIndexOf(u'\n') + 1);
    if (onlySpacesAndTabs(lastLine))
        return std::nullopt;
    // The range runs on to the divider's end. Deleting {1, 1} of "a\n\n---" leaves one newline
    // between, so {1, 5} is replaced by "\n***" and the text becomes "a\n***".
    const TextRange range{replaced.range.location, divider->max() - replaced.range.location};
    return ProposedChange::replacing(range, replaced.replacement + between + QStringLiteral("***"), edit.selection);
}

// Keeps text typed at a caret off the line of a block atom by adding a newline between them.
// Typing over a selection and deleting are not handled here.
std::optional<ProposedChange> HiddenMarkdown::typedBeside(
    TextRange at, const QString& string, TextRange selection) const
{
    if (!at.isEmpty() || !selection.isEmpty() || string.isEmpty())
        return std::nullopt;
    const qsizetype p = at.location;
    const auto nearby = near(atoms, {p, 0}, longestAtom);
    const auto ending = std::find_if(nearby.begin(), nearby.end(), [&](TextRange a) { return a.max() == p; });
    // Behind an atom the newline goes first and the caret lands after both: "x" typed at 4 leaves
    // it at 6. Text that brings its own newline, or the colon of a footnote definition, is left as
    // typed.
    if (ending != nearby.end() && isBlock(*ending) && !string.startsWith(u'\n')
        && !startsFootnoteDefinition(text, *ending, string))
        return caretEdit({p, 0}, QStringLiteral("\n") + string, p + string.size() + 1);
    const auto beginning = from(atoms, p);
    // In front of an atom the newline goes after the typed text, and the caret stays before it, on
    // the new line.
    if (beginning != atoms.end() && beginning->location == p && isBlock(*beginning) && !string.endsWith(u'\n'))
        return caretEdit({p, 0}, string + QStringLiteral("\n"), p + string.size());
    return std::nullopt;
}

// Gives the end of a hidden run that starts at the position and reaches the line's end. At the
// start or end of a line there is no answer, so the caller keeps its position.
std::optional<qsizetype> HiddenMarkdown::hiddenLineEnd(qsizetype position) const
{
    if (beginsLine(text, position) || endsLine(text, position))
        return std::nullopt;
    const auto hidden = runContaining(position);
    if (!hidden || hidden->location != position || !endsLine(text, hidden->max()))
        return std::nullopt;
    return hidden->max();
}

// Steps over nested closing markers one span at a time. In "**_a_**", position 4 moves to 5 past
// the inner marker and then to 7 past the outer one.
qsizetype HiddenMarkdown::pastClosingMarkers(qsizetype position) const
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const InlineElement& pair : near(pairs, {position, 0}, longestPair)) {
            if (pair.contentRange.isEmpty() || pair.closeDelimiterLength <= 0
                || pair.fullRange.max() - pair.closeDelimiterLength != position)
                continue;
            position = pair.fullRange.max();
            moved = true;
            // The nearby spans were looked up for the old position, so the search starts again
            // from the new one. Each step moves forward by at least one character, so the loop
            // ends.
            break;
        }
    }
    return position;
}

qsizetype HiddenMarkdown::newlinePoint(qsizetype position) const
{
    if (literal)
        return position;
    // A newline at the start of a screenplay line's words goes in front of the line's mark, which
    // stays with them, instead of leaving it alone on a line above.
    if (const std::optional<TextRange> mark = decisiveLineMarkEndingAt(*this, position))
        return mark->location;
    // Closing markers are passed before looking for a hidden line end, so that a break after
    // styled words does not split the span from its markers.
    position = pastClosingMarkers(position);
    return hiddenLineEnd(position).value_or(position);
}

// A space typed at the end of styled words goes after the closing markers. For "**a**" with the
// caret at 3, it is inserted at 5, and the pending style remembers the markers {3, 2} and the
// caret at 6, for continuing to pick up.
std::optional<std::pair<ProposedChange, HiddenMarkdown::PendingStyle>> HiddenMarkdown::leavingStyle(
    const QString& typing, TextRange at, TextRange selection) const
{
    if (literal || !at.isEmpty() || !selection.isEmpty() || typing.isEmpty()
        || !std::all_of(typing.begin(), typing.end(), [](QChar c) { return c == u' '; }))
        return std::nullopt;
    const qsizetype p = pastClosingMarkers(at.location);
    // No closing marker was passed, so the caret is not at the end of a span.
    if (p <= at.location)
        return std::nullopt;
    const qsizetype end = p + typing.size();
    return std::pair{caretEdit({p, 0}, typing, end), PendingStyle{{at.location, p - at.location}, end}};
}

// Handles a typed marker that closes only part of the nested styles at the caret. For "_" at 4 in
// "**_a_**", the run is "_**"; if it holds the marker, {5, 2} stays pending with the end at 7.
std::optional<HiddenMarkdown::PendingStyle> HiddenMarkdown::closingStyle(
    const QString& marker, TextRange selection) const
{
    if (!selection.isEmpty())
        return std::nullopt;
    const qsizetype end = pastClosingMarkers(selection.location);
    const QString run = text.mid(selection.location, end - selection.location);
    // A marker as long as the whole run leaves no style to carry on, so nothing is pending.
    if (run.size() <= marker.size() || !PendingStyle::holds(run, marker))
        return std::nullopt;
    const qsizetype rest = run.size() - marker.size();
    return PendingStyle{{end - rest, rest}, end};
}

// Takes up a pending style at the next typing. It reads the text passed in, which must already
// hold the edit that made the style pending.
std::optional<std::pair<ProposedChange, std::optional<HiddenMarkdown::PendingStyle>>> HiddenMarkdown::continuing(
    const PendingStyle& held, const QString& typing, TextRange at, const QString& text)
{
    // The style lapses when the caret is no longer where it was left, when something is selected,
    // or when the typing holds a line break.
    if (!at.isEmpty() || at.location != held.end || typing.isEmpty() || at.location < held.marks.max()
        || at.location > text.size() || std::any_of(typing.begin(), typing.end(), isLineBreak))
        return std::nullopt;
    // More spaces decide nothing yet: they are inserted, and the pending style moves its end along
    // with the caret.
    if (std::all_of(typing.begin(), typing.end(), [](QChar c) { return c == u' '; })) {
        const qsizetype end = at.location + typing.size();
        return std::pair{caretEdit(at, typing, end), std::optional<PendingStyle>(PendingStyle{held.marks, end})};
    }
    const QString markers = text.mid(held.marks.location, held.marks.length);
    const QString between = text.mid(held.marks.max(), at.location - held.marks.max());
    // Only spaces may stand between the markers and the caret; other text there must not be drawn
    // into the span.
    if (!std::all_of(between.begin(), between.end(), [](QChar c) { return c == u' '; }))
        return std::nullopt;
    // The markers move behind the new words. In "**a** " with markers {3, 2}, typing "b" at 6
    // replaces {3, 3} with " b**", giving "**a b**" and the caret at 5.
    const TextRange range{held.marks.location, at.location - held.marks.location};
    // The empty second value ends the pending style, as the caret is inside the span again.
    return std::pair{caretEdit(range, between + typing + markers, held.marks.location + between.size() + typing.size()),
        std::optional<PendingStyle>()};
}

} // namespace bw
