#pragma once

#include "platform/SpellChecker.h"

#include <QString>

#include <functional>
#include <vector>

namespace bw {

// Spell checking of whole documents off the GUI thread, and the checker itself for the quick
// questions (suggestions, a scan to the next misspelled word).
class SpellingService {
public:
    using Done = std::function<void(std::vector<TextRange> misspelled)>;

    virtual ~SpellingService() = default;

    virtual SpellChecker& checker() = 0;
    // Checks the text for the document and calls done on the GUI thread with its misspelled
    // words. A newer request for the same document cancels this one: done is never called.
    virtual void check(SpellChecker::Document document, const QString& text, Done done) = 0;
};

} // namespace bw
