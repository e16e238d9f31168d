#pragma once

#include "export/ExportStores.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

namespace bw {

// The stores of one off-screen rendering, made with it and dropped with it. Web pictures are
// never fetched: a rendering is drawn at once, and the thumbnailer must not reach the network.
class RenderingStores final {
public:
    RenderingStores();
    RenderingStores(const RenderingStores&) = delete;
    RenderingStores& operator=(const RenderingStores&) = delete;

    StylingContext context() { return styling.context(); }
    ExportStores exportStores() { return {styling.pictures, styling.media, styling.math, videos}; }

    StylingStores styling;
    LibavVideoStill videos;
};

} // namespace bw
