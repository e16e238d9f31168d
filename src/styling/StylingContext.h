#pragma once

namespace bw {

class ImageStore;
class MathRenderer;
class MediaStore;
class TableRenderer;

// The stores a styler's passes read and fill: pictures for links, video, sound and PDF sizes,
// typeset formulas and tables too wide for the column. Whoever makes the styler owns them and
// keeps them alive as long as it.
struct StylingContext {
    ImageStore& pictures;
    MediaStore& media;
    MathRenderer& math;
    TableRenderer& tables;
};

} // namespace bw
