/*
 * Works out which link labels changed between two lists of definitions, then finds the blocks
 * whose text uses them. changedLabels reduces each list to one target per label and compares the
 * two tables. Its result feeds blocksReferring, which walks the innermost bracket pairs of the
 * text, folds their content as the parser does and maps each hit to a block by binary search.
 * Nothing is kept between calls.
 */
#include "document/markdown/LinkReferences.h"

#include "document/markdown/MarkdownParser.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace bw::LinkReferences {

namespace {

// Labels no longer than this are matched; the parser reads no longer ones.
constexpr qsizetype longestLabel = 999;

using Target = std::pair<QString, QString>;

QHash<QString, Target> firstTargets(const std::vector<LinkDefinition>& definitions)
{
    QHash<QString, Target> targets;
    targets.reserve(qsizetype(definitions.size()));
    for (const LinkDefinition& definition : definitions) {
        // QHash::insert would replace the earlier target, so the check is what lets the first of
        // several definitions win.
        if (!targets.contains(definition.label))
            targets.insert(definition.label, {definition.destination, definition.title});
    }
    return targets;
}

bool isLabelSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Whether the bracketed text may name a label starting with one of the characters: folding keeps
// ASCII letters ASCII, so only its first character is looked at before the whole is folded.
bool mayStartLabel(QStringView content, const QSet<QChar>& firsts)
{
    const auto first = std::find_if_not(content.begin(), content.end(), isLabelSpace);
    if (first == content.end())
        return false;
    // A first character outside ASCII always passes, as folding may turn it into an ASCII one: the
    // Kelvin sign folds to "k".
    return first->unicode() >= 0x80 || firsts.contains(QChar(first->toLower()));
}

// The block whose range holds the position, if any.
std::optional<size_t> blockHolding(const BlockList& blocks, qsizetype position)
{
    // Finds the first block that ends after the position, which relies on ranges in text order. A
    // position in a gap between blocks lands on the next block and fails the contains check.
    size_t low = 0;
    size_t high = blocks.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (blocks.range(middle).max() <= position)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < blocks.size() && blocks.range(low).contains(position))
        return low;
    return std::nullopt;
}

} // namespace

std::optional<std::vector<QString>> changedLabels(
    const std::vector<LinkDefinition>& before, const std::vector<LinkDefinition>& after)
{
    const QHash<QString, Target> was = firstTargets(before);
    const QHash<QString, Target> is = firstTargets(after);
    std::vector<QString> changed;
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        const auto now = is.constFind(it.key());
        if (now == is.cend() || *now != it.value())
            changed.push_back(it.key());
    }
    // Retargeted and removed labels were collected above, so only new ones are added here and no
    // label is listed twice.
    for (auto it = is.cbegin(); it != is.cend(); ++it) {
        if (!was.contains(it.key()))
            changed.push_back(it.key());
    }
    // One bracketed label voids the whole answer: in "[a\]b]" the scan below would stop at the
    // first "]" and look up "a\".
    const bool readable = std::none_of(changed.begin(), changed.end(),
        [](const QString& label) { return label.contains(u'[') || label.contains(u']'); });
    if (!readable)
        return std::nullopt;
    return changed;
}

std::vector<size_t> blocksReferring(const QString& text, const BlockList& blocks, const std::vector<QString>& labels)
{
    if (labels.empty())
        return {};
    const QSet<QString> wanted(labels.begin(), labels.end());
    QSet<QChar> firsts;
    // Labels must not be empty, since front() needs a character.
    for (const QString& label : labels)
        firsts.insert(label.front());
    std::vector<size_t> found;
    const QStringView all(text);
    // Each "]" closes the last "[" since the "]" before it; the searches run over long stretches.
    for (qsizetype open = all.indexOf(u'['); open >= 0;) {
        const qsizetype close = all.indexOf(u']', open + 1);
        if (close < 0)
            break;
        // In "[a [b]" this moves open from 0 to 3, so the content is "b".
        open += all.sliced(open, close - open).lastIndexOf(u'[');
        const QStringView content = all.sliced(open + 1, close - open - 1);
        if (content.size() <= longestLabel && mayStartLabel(content, firsts)
            && wanted.contains(MarkdownParser::referenceLabel(content))) {
            const auto block = blockHolding(blocks, open);
            if (block && blocks.kind(*block) != BlockKind::frontMatter)
                found.push_back(*block);
        }
        open = all.indexOf(u'[', close + 1);
    }
    // Hits come in text order, so repeats of a block are adjacent and need no sort.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace bw::LinkReferences
