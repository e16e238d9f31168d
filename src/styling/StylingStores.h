#pragma once

#include "rendering/ImageStore.h"
#include "rendering/MathRenderer.h"
#include "rendering/MediaStore.h"
#include "rendering/TableRenderer.h"
#include "styling/StylingContext.h"

namespace bw {

// One set of the stores styling uses, as the application or a test makes them. The formula and
// table renderers answer this picture store's URLs of their schemes from the moment they are made.
class StylingStores final {
public:
    StylingStores() = default;
    StylingStores(const StylingStores&) = delete;
    StylingStores& operator=(const StylingStores&) = delete;

    StylingContext context() { return {pictures, media, math, tables}; }

    // The picture store comes first: the renderers register with it and leave it before it goes.
    ImageStore pictures;
    MediaStore media;
    MathRenderer math{pictures};
    TableRenderer tables{pictures};
};

} // namespace bw
