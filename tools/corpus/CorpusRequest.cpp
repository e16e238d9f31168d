/*
 * Turns a kind and a written amount into a call of the Markdown or the Fountain generator, leaving
 * the seed at its default so that equal requests give equal text. The amount is parsed and checked
 * against the limit of its kind before a generator runs. An unknown kind and a refused amount end
 * in the same empty result.
 */
#include "corpus/CorpusRequest.h"

#include "corpus/FountainCorpus.h"
#include "corpus/MarkdownCorpus.h"

#include <algorithm>

namespace bw::CorpusRequest {

namespace {

constexpr qint64 largestMarkdown = 1'000'000'000;
constexpr qint64 mostPages = 100'000;

// Digits, scaled by a final "k" (a thousand) or "m" (a million) where allowed.
std::optional<qint64> number(QStringView text, bool scaled, qint64 limit)
{
    qint64 multiplier = 1;
    if (scaled && text.endsWith(u'k', Qt::CaseInsensitive))
        multiplier = 1000;
    else if (scaled && text.endsWith(u'm', Qt::CaseInsensitive))
        multiplier = 1'000'000;
    const QStringView digits = multiplier == 1 ? text : text.chopped(1);
    // Twelve digits at most keep the product below within qint64: 999,999,999,999 times 1,000,000
    // is just under 10^18. A bare "k" has no digits left and is refused.
    if (digits.isEmpty() || digits.size() > 12
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const qint64 value = digits.toLongLong() * multiplier;
    if (value < 1 || value > limit)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<QString> generated(QStringView kind, QStringView amount)
{
    if (kind == u"markdown") {
        if (const auto bytes = number(amount, true, largestMarkdown))
            return MarkdownCorpus::generated(*bytes);
    } else if (kind == u"fountain") {
        if (const auto pages = number(amount, false, mostPages))
            return FountainCorpus::generated(int(*pages));
    }
    return std::nullopt;
}

} // namespace bw::CorpusRequest
