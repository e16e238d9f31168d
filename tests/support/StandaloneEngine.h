#pragma once

#include "engine/DocumentEngine.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/MarkdownTheme.h"

#include <memory>

namespace bw::test {

// The stores and the engine a window's editor makes, here over an empty Markdown text in the
// current theme, for a text view tested on its own: MarkdownTextView view(standalone.engine).
struct StandaloneEngine {
    StylingStores stores;
    DocumentEngine engine{
        QString(), false, std::make_shared<MarkdownStyler>(MarkdownTheme::current(false), stores.context())};
};

} // namespace bw::test
