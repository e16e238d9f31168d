#include "export/screenplay/ScreenplayPagesPainter.h"

#include "styling/theme/ScreenplayType.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QSet>
#include <QTextLayout>

#include <algorithm>

namespace bw {

namespace {

constexpr int typeSize = 12;
// Fallback faces of the same ten characters to the inch miss the cell by hundredths of a point
// (DejaVu Sans Mono's Greek is 7.22 points wide), too little to touch a neighbour.
constexpr qreal pitchSlack = 0.1;

// The code point a cell prints as: its single one, or the one its cluster composes to ("e" and a
// combining acute print as "é", which the typewriter faces have where the lone mark is not); 0 for
// a cluster of several.
char32_t printedCodePoint(const ScreenplayPages::Cell& cell)
{
    const std::u16string& c = cell.character;
    if (c.size() == 1 && !QChar::isSurrogate(c[0]))
        return c[0];
    const QList<uint> composed = QString::fromStdU16String(c).normalized(QString::NormalizationForm_C).toUcs4();
    return composed.size() == 1 ? char32_t(composed.front()) : 0;
}

// A cell is one character as the writer sees it: its first letter with a direction decides.
bool isRightToLeft(const ScreenplayPages::Cell& cell)
{
    return QStringView(cell.character).isRightToLeft();
}

const QStringList typewriterFamilies{QStringLiteral("Courier Prime"), QStringLiteral("Nimbus Mono PS")};

// The first typewriter family whose regular face has every character of the pages; the first
// family when none has.
QString typewriterFamily(const std::vector<ScreenplayPages::Page>& pages)
{
    QSet<char32_t> used;
    for (const ScreenplayPages::Page& page : pages) {
        for (const ScreenplayPages::Row& row : page.rows) {
            for (const ScreenplayPages::Cell& cell : row.line.cells) {
                if (const char32_t codePoint = printedCodePoint(cell); codePoint > u' ')
                    used.insert(codePoint);
            }
        }
    }
    for (const QString& family : typewriterFamilies) {
        const std::optional<QFont> face = ScreenplayType::firstFace({family}, typeSize, false, false);
        if (!face)
            continue;
        const QRawFont raw = QRawFont::fromFont(*face);
        if (std::all_of(used.begin(), used.end(), [&](char32_t c) { return raw.supportsCharacter(c); }))
            return family;
    }
    return typewriterFamilies.front();
}

// Glyphs of one face gathered along a row, drawn as one run at explicit positions.
class GlyphBatch {
public:
    void add(const QRawFont* font, char32_t codePoint, QPointF position)
    {
        m_font = font;
        if (QChar::requiresSurrogates(codePoint)) {
            m_text.append(QChar::highSurrogate(codePoint));
            m_text.append(QChar::lowSurrogate(codePoint));
        } else {
            m_text.append(QChar(char16_t(codePoint)));
        }
        m_positions.append(position);
    }

    const QRawFont* font() const { return m_font; }

    void flush(QPainter& painter)
    {
        if (m_positions.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(*m_font);
        run.setGlyphIndexes(m_font->glyphIndexesForString(m_text));
        run.setPositions(m_positions);
        painter.drawGlyphRun(QPointF(), run);
        m_text.clear();
        m_positions.clear();
    }

private:
    const QRawFont* m_font = nullptr;
    QString m_text;
    QList<QPointF> m_positions;
};

} // namespace

ScreenplayPagesPainter::ScreenplayPagesPainter(const std::vector<ScreenplayPages::Page>& pages)
{
    const QString family = typewriterFamily(pages);
    for (size_t i = 0; i < m_faces.size(); ++i) {
        const bool bold = i & 1;
        const bool italic = i & 2;
        // Pixel sizes, so that the type is 12 units on any device whose painter counts in points.
        QFont font = ScreenplayType::firstFace({family}, typeSize, bold, italic)
                         .value_or(ScreenplayType::font(typeSize, bold, italic));
        font.setPixelSize(typeSize);
        font.setKerning(false);
        QRawFont raw = QRawFont::fromFont(font);
        raw.setPixelSize(typeSize);
        m_faces[i] = {font, raw};
    }
    const QFontMetricsF metrics(m_faces[0].font);
    m_ascent = metrics.ascent();
    m_underlinePosition = metrics.underlinePos();
    m_underlineWidth = metrics.lineWidth();
}

QPointF ScreenplayPagesPainter::textOrigin(double row, double column, QPointF inset)
{
    return {left - inset.x() + column * cellWidth, top - inset.y() + row * rowHeight - raise};
}

void ScreenplayPagesPainter::paint(QPainter& painter, const ScreenplayPages::Page& page, QPointF inset) const
{
    painter.save();
    painter.setPen(Qt::black);
    for (const ScreenplayPages::Row& row : page.rows) {
        if (!row.line.cells.empty())
            drawCells(painter, row.line.cells, textOrigin(row.row, row.line.column, inset));
    }
    if (page.number) {
        const ScreenplayPages::Cells number = ScreenplayPages::cells(QString::number(*page.number) + u'.');
        const QPointF origin(left - inset.x() + double(numberEnd - qsizetype(number.size())) * cellWidth,
            numberTop - inset.y() - raise);
        drawCells(painter, number, origin);
    }
    painter.restore();
}

void ScreenplayPagesPainter::drawCells(QPainter& painter, const ScreenplayPages::Cells& cells, QPointF origin) const
{
    const auto needsShaping
        = [this](const ScreenplayPages::Cell& cell) { return isRightToLeft(cell) || overflowsItsCell(cell); };
    if (std::any_of(cells.begin(), cells.end(), needsShaping)) {
        drawShaped(painter, cells, origin);
        return;
    }
    const qreal baseline = origin.y() + m_ascent;
    GlyphBatch batch;
    for (size_t i = 0; i < cells.size(); ++i) {
        const ScreenplayPages::Cell& cell = cells[i];
        const QPointF position(origin.x() + double(i) * cellWidth, baseline);
        const Face& style = face(cell.bold, cell.italic);
        if (cell.underline)
            painter.fillRect(
                QRectF(position.x(), baseline + m_underlinePosition, cellWidth, m_underlineWidth), Qt::black);
        const char32_t codePoint = printedCodePoint(cell);
        if (codePoint == u' ')
            continue;
        if (codePoint == 0 || !style.raw.supportsCharacter(codePoint)) {
            drawAlone(painter, cell, position);
            continue;
        }
        if (batch.font() != &style.raw)
            batch.flush(painter);
        batch.add(&style.raw, codePoint, position);
    }
    batch.flush(painter);
}

// Right-to-left words read in their order, Arabic letters join, and a character wider than a cell
// pushes the ones after it along, only when the row is shaped as one string; such a row starts at
// its column and leaves the grid after it.
void ScreenplayPagesPainter::drawShaped(QPainter& painter, const ScreenplayPages::Cells& cells, QPointF origin) const
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const ScreenplayPages::Cell& cell : cells) {
        const qsizetype start = text.size();
        text += QString::fromStdU16String(cell.character);
        QTextCharFormat format;
        format.setFont(face(cell.bold, cell.italic).font);
        format.setFontUnderline(cell.underline);
        if (!formats.isEmpty() && formats.back().format == format)
            formats.back().length = text.size() - formats.back().start;
        else
            formats.append({int(start), int(text.size() - start), format});
    }
    QTextLayout layout(text, m_faces[0].font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(double(cells.size()) * cellWidth);
    layout.endLayout();
    layout.draw(&painter, QPointF(origin.x(), origin.y() + m_ascent - line.ascent()));
}

// A character the face lacks that its fallback draws wider than a cell (Chinese, an emoji) would
// cover the characters after it on the grid.
bool ScreenplayPagesPainter::overflowsItsCell(const ScreenplayPages::Cell& cell) const
{
    const Face& style = face(cell.bold, cell.italic);
    const char32_t codePoint = printedCodePoint(cell);
    if (codePoint != 0 && style.raw.supportsCharacter(codePoint))
        return false;
    const qreal advance = QFontMetricsF(style.font).horizontalAdvance(QString::fromStdU16String(cell.character));
    return advance > cellWidth + pitchSlack;
}

// A character the face lacks, or a cluster of several, is shaped with fallback on its own, so the
// rest of the row stays on the grid.
void ScreenplayPagesPainter::drawAlone(QPainter& painter, const ScreenplayPages::Cell& cell, QPointF baseline) const
{
    painter.setFont(face(cell.bold, cell.italic).font);
    painter.drawText(baseline, QString::fromStdU16String(cell.character));
}

} // namespace bw
