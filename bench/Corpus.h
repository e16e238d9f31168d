#pragma once

#include <QString>

namespace bw::bench {

// A deterministic document from the shared corpus tool: kind "markdown" with a size such as
// "100k" or "1m", or "fountain" with a page count. Generated once per run and cached.
QString corpus(const QString& kind, const QString& size);

} // namespace bw::bench
