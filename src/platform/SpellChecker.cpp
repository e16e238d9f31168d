/*
 * Walks the words of a text range and reports those that neither the dictionary nor the document's
 * ignored words accept. The dictionary test is left to the subclass, while ignored words are kept
 * here per document under their own lock. Words are normalized both when ignored and when looked
 * up, so the two forms match.
 */
#include "platform/SpellChecker.h"

#include "platform/SpellingWords.h"

#include <atomic>

namespace bw {

SpellChecker::~SpellChecker() = default;

std::vector<TextRange> SpellChecker::misspelledRanges(const QString& text, TextRange range, Document document) const
{
    std::vector<TextRange> found;
    if (!isAvailable())
        return found;
    SpellingWords::forEach(text, range, [&](TextRange word) {
        const QString normal = SpellingWords::normalized(QStringView(text).mid(word.location, word.length));
        if (!accepts(normal) && !isIgnored(normal, document))
            found.push_back(word);
        // True keeps the walk going, as every misspelled word is wanted.
        return true;
    });
    return found;
}

std::optional<TextRange> SpellChecker::firstMisspelled(
    const QString& text, TextRange range, Document document, const std::function<bool(TextRange)>& skip) const
{
    std::optional<TextRange> found;
    if (!isAvailable())
        return found;
    SpellingWords::forEach(text, range, [&](TextRange word) {
        const QString normal = SpellingWords::normalized(QStringView(text).mid(word.location, word.length));
        // The caller's skip comes last, so it is asked only about words that would otherwise be
        // reported.
        if (accepts(normal) || isIgnored(normal, document) || (skip && skip(word)))
            return true;
        found = word;
        return false;
    });
    return found;
}

void SpellChecker::ignore(const QString& word, Document document)
{
    const std::lock_guard lock(m_ignoredLock);
    m_ignored[document].insert(SpellingWords::normalized(word));
}

void SpellChecker::forget(Document document)
{
    const std::lock_guard lock(m_ignoredLock);
    m_ignored.remove(document);
}

SpellChecker::Document SpellChecker::newDocument()
{
    static std::atomic<Document> last{0};
    // Atomic, so threads asking at once get different numbers; the first is 1.
    return ++last;
}

bool SpellChecker::isIgnored(const QString& word, Document document) const
{
    const std::lock_guard lock(m_ignoredLock);
    const auto it = m_ignored.constFind(document);
    return it != m_ignored.constEnd() && it->contains(word);
}

} // namespace bw
