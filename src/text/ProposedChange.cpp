/*
 * Builds proposed edits, checks them against a text length and makes them. Ranges refer to the
 * text before the change, and withReplacements() copies forward through that text once, so it
 * relies on ranges that are ascending and apart, the condition fits() tests.
 */
#include "text/ProposedChange.h"


#include <algorithm>
#include <ostream>

namespace bw {

ProposedChange ProposedChange::replacing(TextRange range, const QString& replacement, TextRange selection)
{
    return {{{range, replacement}}, selection};
}

ProposedChange ProposedChange::replacing(TextRange range, const QString& replacement, qsizetype caret)
{
    return replacing(range, replacement, TextRange{caret, 0});
}

ProposedChange ProposedChange::selecting(TextRange selection)
{
    return {{}, selection};
}

bool ProposedChange::movesOnly() const
{
    // An empty list passes too; swapping text for equal text does not, as only emptiness counts.
    return std::all_of(replacements.begin(), replacements.end(),
        [](const TextReplacement& r) { return r.range.isEmpty() && r.replacement.isEmpty(); });
}

bool ProposedChange::fits(qsizetype length) const
{
    qsizetype end = 0;
    for (const TextReplacement& r : replacements) {
        // Touching ranges pass, since a start may equal the previous end; with end at 0 first, a
        // negative location fails.
        if (r.range.location < end || r.range.length < 0 || r.range.max() > length)
            return false;
        end = r.range.max();
    }
    return true;
}

QString withReplacements(const QString& text, std::span<const TextReplacement> replacements)
{
    // Built front to back: replacing from the back in place moves the tail once per replacement.
    qsizetype size = text.size();
    for (const TextReplacement& r : replacements)
        size += r.replacement.size() - r.range.length;
    QString result;
    result.reserve(size);
    // Marks how much of the old text is dealt with: for "abcd" with {1, 2} becoming "X", a, X and
    // d are appended.
    qsizetype copied = 0;
    for (const TextReplacement& r : replacements) {
        result.append(QStringView(text).mid(copied, r.range.location - copied));
        result.append(r.replacement);
        copied = r.range.max();
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

QString ProposedChange::applied(const QString& text) const
{
    return withReplacements(text, replacements);
}

void PrintTo(const ProposedChange& change, std::ostream* out)
{
    *out << "{";
    for (const TextReplacement& r : change.replacements)
        *out << "(" << r.range.location << "," << r.range.length << ")->\"" << r.replacement.toStdString() << "\" ";
    *out << "selection (" << change.selection.location << "," << change.selection.length << ")}";
}

} // namespace bw
