#include "engine/EditStep.h"

#include <algorithm>

namespace bw {

namespace {

// Folds one replacement, in positions of the text now, into pieces kept in positions of the text
// before the step. Pieces it touches or overlaps merge with it into one.
void foldOne(std::vector<EditStep::Piece>& pieces, const TextReplacement& replacement, const QString& text)
{
    const qsizetype from = replacement.range.location;
    const qsizetype to = replacement.range.max();

    qsizetype shift = 0;
    size_t first = 0;
    while (first < pieces.size() && pieces[first].before.location + shift + pieces[first].newText.size() < from) {
        shift += pieces[first].newText.size() - pieces[first].oldText.size();
        ++first;
    }
    const qsizetype shiftBefore = shift;
    qsizetype start = from;
    qsizetype end = to;
    size_t last = first;
    QString oldText;
    QString nowText;
    qsizetype cursor = -1;
    for (; last < pieces.size(); ++last) {
        const EditStep::Piece& piece = pieces[last];
        const qsizetype pieceStart = piece.before.location + shift;
        if (pieceStart > end)
            break;
        if (cursor < 0) {
            start = std::min(start, pieceStart);
            cursor = start;
        }
        oldText += text.mid(cursor, pieceStart - cursor) + piece.oldText;
        nowText += text.mid(cursor, pieceStart - cursor) + piece.newText;
        cursor = pieceStart + piece.newText.size();
        end = std::max(end, cursor);
        shift += piece.newText.size() - piece.oldText.size();
    }
    if (cursor < 0)
        cursor = start;
    oldText += text.mid(cursor, end - cursor);
    nowText += text.mid(cursor, end - cursor);

    EditStep::Piece merged;
    merged.before = {start - shiftBefore, oldText.size()};
    merged.oldText = oldText;
    merged.newText = nowText.left(from - start) + replacement.replacement + nowText.mid(to - start);
    pieces.erase(pieces.begin() + qsizetype(first), pieces.begin() + qsizetype(last));
    pieces.insert(pieces.begin() + qsizetype(first), merged);
}

// The pieces of a change made to text: one for each replacement, with those that touch joined, as
// folding them in one by one would give. Folding puts each piece in front of the ones already
// folded, which grows with the square of their number, and a Replace All makes thousands.
std::vector<EditStep::Piece> piecesOf(const std::vector<TextReplacement>& replacements, const QString& text)
{
    std::vector<EditStep::Piece> pieces;
    pieces.reserve(replacements.size());
    for (const TextReplacement& replacement : replacements) {
        const TextRange range = replacement.range;
        if (!pieces.empty() && range.location == pieces.back().before.max()) {
            EditStep::Piece& last = pieces.back();
            last.before.length += range.length;
            last.oldText += text.mid(range.location, range.length);
            last.newText += replacement.replacement;
        } else {
            pieces.push_back({range, text.mid(range.location, range.length), replacement.replacement});
        }
    }
    return pieces;
}

} // namespace

EditStep EditStep::of(const std::vector<TextReplacement>& replacements, const QString& text, EditKind kind,
    TextRange selectionBefore, TextRange selectionAfter)
{
    EditStep step;
    step.kind = kind;
    step.selectionBefore = selectionBefore;
    step.pieces = piecesOf(replacements, text);
    step.selectionAfter = selectionAfter;
    return step;
}

void EditStep::fold(const std::vector<TextReplacement>& replacements, const QString& text, TextRange selectionAfter)
{
    // From the last: each replacement leaves the positions before it as they were.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        foldOne(pieces, *it, text);
    this->selectionAfter = selectionAfter;
}

ProposedChange EditStep::undoChange() const
{
    ProposedChange change;
    qsizetype shift = 0;
    for (const Piece& piece : pieces) {
        change.replacements.push_back({{piece.before.location + shift, piece.newText.size()}, piece.oldText});
        shift += piece.newText.size() - piece.oldText.size();
    }
    change.selection = selectionBefore;
    return change;
}

ProposedChange EditStep::redoChange() const
{
    ProposedChange change;
    for (const Piece& piece : pieces)
        change.replacements.push_back({piece.before, piece.newText});
    change.selection = selectionAfter;
    return change;
}

} // namespace bw
