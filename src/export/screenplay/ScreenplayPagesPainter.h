#pragma once

#include "export/screenplay/ScreenplayPages.h"

#include <QFont>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <vector>

class QPainter;

namespace bw {

// Draws screenplay pages on the standard grid: 12-point typewriter type, cells 7.2 points wide on
// rows 12 points high, the text area 108 points from the left edge and 72 from the top. The
// painter's unit is the point and its origin the page's corner; the inset is what a printer
// cannot reach at the left and top, taken off every position so the grid keeps its place on paper.
class ScreenplayPagesPainter {
public:
    static constexpr qreal cellWidth = 7.2;
    static constexpr qreal rowHeight = 12;
    static constexpr qreal left = 108;
    static constexpr qreal top = 72;
    // The page number's row, above the text area.
    static constexpr qreal numberTop = 42;
    // How far above its row a line's text starts.
    static constexpr qreal raise = 2.9;
    // The page number ends at this column.
    static constexpr int numberEnd = 60;

    // In the first typewriter family that prints every character of the pages, so that no word
    // changes face midway: Courier Prime, else Nimbus Mono PS, of the same ten characters to the inch.
    explicit ScreenplayPagesPainter(const std::vector<ScreenplayPages::Page>& pages = {});

    void paint(QPainter& painter, const ScreenplayPages::Page& page, QPointF inset = {}) const;

    // The top of the text of a line at (row, column).
    static QPointF textOrigin(double row, double column, QPointF inset);
    // From the top of a line's text to its baseline: the face's ascent.
    qreal ascent() const { return m_ascent; }

private:
    struct Face {
        QFont font;
        QRawFont raw;
    };

    const Face& face(bool bold, bool italic) const { return m_faces[size_t((bold ? 1 : 0) + (italic ? 2 : 0))]; }
    void drawCells(QPainter& painter, const ScreenplayPages::Cells& cells, QPointF origin) const;
    void drawShaped(QPainter& painter, const ScreenplayPages::Cells& cells, QPointF origin) const;
    bool overflowsItsCell(const ScreenplayPages::Cell& cell) const;
    void drawAlone(QPainter& painter, const ScreenplayPages::Cell& cell, QPointF baseline) const;

    std::array<Face, 4> m_faces;
    qreal m_ascent = 0;
    qreal m_underlinePosition = 0;
    qreal m_underlineWidth = 0;
};

} // namespace bw
