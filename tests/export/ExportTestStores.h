#pragma once

#include "export/ExportStores.h"
#include "rendering/ImageStore.h"
#include "rendering/LibavVideoStill.h"
#include "rendering/MathRenderer.h"
#include "rendering/MediaStore.h"

namespace bw::test {

// The stores an export reads, made as the application makes them.
struct ExportTestStores {
    ImageStore pictures;
    MediaStore media;
    MathRenderer math{pictures};
    LibavVideoStill videos;
    ExportStores stores{pictures, media, math, videos};
};

} // namespace bw::test
