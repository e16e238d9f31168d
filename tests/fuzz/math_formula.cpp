// Formulas come from the documents people open: any text between dollar signs reaches the
// typesetter.
#include "FuzzSupport.h"

#include "math/MathTypesetter.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    const QString latex = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Both styles are tried on the same text; one that fails to typeset is accepted and skipped,
    // so only finished formulas are drawn.
    for (bw::math::MathStyle style : {bw::math::MathStyle::text, bw::math::MathStyle::display}) {
        const bw::math::MathResult result = bw::math::MathTypesetter::typeset(latex, {17, Qt::black, style});
        if (!result.ok())
            continue;
        // A small image is enough to run the drawing code. It is declared before the painter so
        // that it outlives it.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        result.formula->draw(&painter, QPointF(0, 16));
    }
    return 0;
}
