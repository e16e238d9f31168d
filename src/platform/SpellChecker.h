#pragma once

#include "text/TextRange.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace bw {

// A spell checker over UTF-16 text: which words are misspelled, what to offer instead, words
// ignored in one document and words learned for good. Every member may be called from any thread;
// implementations guard their dictionary themselves.
class SpellChecker {
public:
    // Names one document's list of ignored words.
    using Document = int;

    virtual ~SpellChecker();

    // False without a usable dictionary: then nothing is misspelled, and nothing was checked.
    virtual bool isAvailable() const = 0;
    virtual QStringList suggestions(const QString& word) const = 0;
    // Accepted from now on in every document, and kept for later runs.
    virtual void learn(const QString& word) = 0;

    // The misspelled words inside range of text, in order.
    std::vector<TextRange> misspelledRanges(const QString& text, TextRange range, Document document) const;
    // The first misspelled word inside range for which skip answers false (asked of misspelled
    // words only).
    std::optional<TextRange> firstMisspelled(
        const QString& text, TextRange range, Document document, const std::function<bool(TextRange)>& skip = {}) const;

    // Accepted in that document only.
    void ignore(const QString& word, Document document);
    // The document is gone: its ignored words go with it.
    void forget(Document document);
    // A document name nobody else uses.
    static Document newDocument();

protected:
    // The word (apostrophes already straight) is in the dictionary or learned.
    virtual bool accepts(const QString& word) const = 0;

private:
    bool isIgnored(const QString& word, Document document) const;

    mutable std::mutex m_ignoredLock;
    QHash<Document, QSet<QString>> m_ignored;
};

} // namespace bw
