#pragma once

namespace bw {

class ImageStore;
class MathRenderer;
class MediaStore;
class VideoStill;

// The stores an export reads its pictures, formulas and media from: the same ones the document's
// styling uses, so that what was on screen goes out. Whoever runs the export keeps them alive.
struct ExportStores {
    ImageStore& pictures;
    MediaStore& media;
    MathRenderer& math;
    VideoStill& videos;
};

} // namespace bw
