#pragma once

#include "document/screenplay/Screenplay.h"
#include "text/TextRange.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The words a screenwriter is offered at the end of a scene heading or a character cue: places and
// names already in the script, times of day, transitions and cue extensions.
namespace ScreenplayCompletion {

struct Offer {
    // The typed part of the word, from its first character to the caret.
    TextRange range;
    // In offering order; never empty.
    QStringList candidates;

    friend bool operator==(const Offer&, const Offer&) = default;
};

const QStringList& times();
const QStringList& transitions();
const QStringList& extensions();

// The offer at the caret, or none. The caret must end a line that follows a blank line (or starts
// the text) and does not start with a space or a tab. The screenplay, when given, is the parsed
// text; otherwise the text is parsed when places or names are needed.
std::optional<Offer> offer(const QString& text, qsizetype caret, const Screenplay* screenplay = nullptr);

// The places of the script's scene headings, upper-cased, latest first, each once, leaving out the
// heading of the line starting at except.
QStringList places(const Screenplay& screenplay, const QString& text, qsizetype except);
// The names of the script's character cues as written, latest first, each once whatever its letter
// case, leaving out the cue of the line starting at except.
QStringList names(const Screenplay& screenplay, const QString& text, qsizetype except);

} // namespace ScreenplayCompletion
} // namespace bw
