#pragma once

#include <QString>

#include <optional>

namespace bw {

// A generated document asked for by name, as the benchmarks and the corpus program do.
namespace CorpusRequest {

// "markdown" with a size in bytes such as "1500", "10k" or "1m" (k a thousand, m a million), or
// "fountain" with a page count. None for another kind, or an amount that is no whole number from
// 1 up to a billion bytes or a hundred thousand pages.
std::optional<QString> generated(QStringView kind, QStringView amount);

} // namespace CorpusRequest
} // namespace bw
