#pragma once

#include "math/MathBox.h"
#include "math/MathRequest.h"
#include "math/MathResult.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace bw {

class ImageStore;

// Typesets LaTeX formulas into fixed bitmaps named by "brellonwick-math:/N" URLs, which the
// picture store it was made with answers while the renderer lives. Every answer, a failure
// included, is kept for the renderer's life, so restyling never typesets a formula twice and a URL
// handed out once stays drawable. Callable from any thread: the tables sit behind one lock that is
// never held while typesetting or rasterising.
class MathRenderer final {
public:
    struct Rendered {
        QUrl url;
        // In points.
        QSizeF size;
        // How far the image reaches below the baseline it sits on, in points.
        qreal descent = 0;

        friend bool operator==(const Rendered&, const Rendered&) = default;
    };

    // A formula's bitmap and the size it is drawn at, in points.
    struct Image {
        QImage bitmap;
        QSizeF size;
    };

    using Typesetter = std::function<math::MathResult(const QString& latex, const math::MathRequest& request)>;

    static constexpr QLatin1StringView scheme{"brellonwick-math"};
    static constexpr qreal pixelsPerPoint = 3;
    // A formula whose bitmap would need more pixels than this counts as not typeset.
    static constexpr qint64 maximumPixels = qint64(16) * 1024 * 1024;

    // Tests hand in their own typesetter; by default the platform's typesets.
    explicit MathRenderer(ImageStore& pictures, Typesetter typesetter = {});
    ~MathRenderer();

    // The formula in the display or text style at the size and colour; nothing when it does not
    // typeset or rasterise.
    std::optional<Rendered> render(const QString& latex, qreal fontSize, const QColor& colour, bool display);

    // The image a URL of render() names; nothing for any other URL.
    std::optional<Image> image(const QUrl& url) const;

    // The formula on a bitmap of 3 pixels per point; nothing for an empty or oversized formula.
    static std::optional<Image> pixels(const math::MathBox& formula);

    static QString cacheKey(const QString& latex, qreal fontSize, const QColor& colour, bool display);

private:
    ImageStore& m_pictures;
    Typesetter m_typesetter;
    mutable QMutex m_lock;
    // An entry without a value records a formula that failed.
    QHash<QString, std::optional<Rendered>> m_rendered;
    QHash<QUrl, Image> m_images;
};

} // namespace bw
