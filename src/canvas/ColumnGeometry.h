#pragma once

#include <QtGlobal>

namespace bw {

// Where the text column of a document stands in a view: centred at the theme's measure with at
// least the minimum padding at the sides, with room above and below it. Printing has no room;
// typewriter mode gives the text half the visible height above it, so that even the first line
// can stand in the middle, and every mode gives the same room below, so the last line can too.
struct ColumnGeometry {
    struct Input {
        qreal viewWidth = 0;
        // 0 when nothing scrolls the view (printing, a thumbnail).
        qreal visibleHeight = 0;
        qreal contentWidth = 0;
        qreal minimumHorizontalPadding = 0;
        qreal verticalPadding = 0;
        bool isPrinting = false;
        bool isTypewriterScrolling = false;
    };

    qreal horizontalInset = 0;
    qreal topRoom = 0;
    qreal bottomRoom = 0;

    static ColumnGeometry compute(const Input& input);
    // The room above the text in either mode.
    static qreal roomAbove(const Input& input, bool typewriter);

    qreal containerWidth(qreal viewWidth) const;

    friend bool operator==(const ColumnGeometry&, const ColumnGeometry&) = default;
};

} // namespace bw
