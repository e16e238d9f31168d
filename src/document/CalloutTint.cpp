/*
 * Maps a callout's type word to a tint through a fixed table, with blue for words the table lacks.
 */
#include "document/CalloutTint.h"

#include <QString>

#include <array>
#include <utility>

namespace bw::MarkdownExtensions {

CalloutTint calloutTint(QStringView type)
{
    // The size must match the rows: one row too many does not compile, and one too few leaves a
    // pair with an empty word and blue, the enum's first value.
    static const std::array<std::pair<QStringView, CalloutTint>, 24> words{{
        {u"tip", CalloutTint::green},
        {u"hint", CalloutTint::green},
        {u"success", CalloutTint::green},
        {u"check", CalloutTint::green},
        {u"done", CalloutTint::green},
        {u"important", CalloutTint::purple},
        {u"example", CalloutTint::purple},
        {u"warning", CalloutTint::orange},
        {u"attention", CalloutTint::orange},
        {u"question", CalloutTint::orange},
        {u"help", CalloutTint::orange},
        {u"faq", CalloutTint::orange},
        {u"caution", CalloutTint::red},
        {u"danger", CalloutTint::red},
        {u"error", CalloutTint::red},
        {u"failure", CalloutTint::red},
        {u"fail", CalloutTint::red},
        {u"missing", CalloutTint::red},
        {u"bug", CalloutTint::red},
        {u"abstract", CalloutTint::cyan},
        {u"summary", CalloutTint::cyan},
        {u"tldr", CalloutTint::cyan},
        {u"quote", CalloutTint::gray},
        {u"cite", CalloutTint::gray},
    }};
    // The table is in lower case and compared exactly, so "WARNING" is lowered to find orange.
    // Nothing is trimmed: " tip" ends up blue.
    const QString lower = type.toString().toLower();
    for (const auto& [word, tint] : words) {
        if (lower == word)
            return tint;
    }
    return CalloutTint::blue;
}

} // namespace bw::MarkdownExtensions
