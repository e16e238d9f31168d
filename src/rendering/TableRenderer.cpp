/*
 * Turns rows of attributed text into table pictures named by URLs of a private scheme. render()
 * fits the columns, lays out the cells and stores a Drawing, which holds texts and measures rather
 * than pixels; the resolver registered with the image store later turns a URL into a bitmap
 * through keptBitmap(). One list in order of use owns the entries, and the tables by key and by
 * URL hold iterators into it. A mutex guards them all and is released while cells are laid out or
 * painted, so an entry may vanish between two lookups.
 */
#include "rendering/TableRenderer.h"

#include "layout/TextLayout.h"
#include "rendering/ImageStore.h"

#include <QFontMetricsF>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <numeric>

namespace bw {

namespace {

// Wide enough that no cell wraps when measured for its natural width.
constexpr qreal unwrappedWidth = 1e6;

QRectF usedRect(const AttributedText& cell, qreal width)
{
    AttributedText copy = cell;
    TextLayout layout(&copy);
    layout.setLineFragmentPadding(0);
    layout.setContainerWidth(width);
    return layout.usedRect();
}

qreal naturalWidth(const AttributedText& cell)
{
    // The right edge counts any offset at the left too. Rounding up keeps a fraction of a point
    // from wrapping the last word.
    return cell.length() == 0 ? 0 : std::ceil(usedRect(cell, unwrappedWidth).right());
}

// A cell's text laid out in its column.
class CellLayout {
public:
    CellLayout(AttributedText text, qreal width)
        : m_text(std::move(text))
        , m_layout(&m_text)
    {
        m_layout.setLineFragmentPadding(0);
        m_layout.setContainerWidth(width);
    }
    // The layout holds a pointer to this object's own text, so a copy would point into the
    // original.
    CellLayout(const CellLayout&) = delete;
    CellLayout& operator=(const CellLayout&) = delete;

    qreal height() const { return m_text.length() == 0 ? 0 : std::ceil(m_layout.usedRect().bottom()); }
    const AttributedText& text() const { return m_text; }

    void paint(QPainter& painter, const QRectF& rect) const
    {
        if (m_text.length() > 0)
            m_layout.paint(painter, rect.topLeft(), rect);
    }

private:
    // Declared before the layout, which takes its address on construction.
    AttributedText m_text;
    TextLayout m_layout;
};

// The longest word, measured in the cell's first font.
qreal longestWordWidth(const AttributedText& cell)
{
    const QFontMetricsF metrics(cell.length() > 0 ? cell.attributesAt(0).font.value_or(QFont()) : QFont());
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    qreal longest = 0;
    for (const QString& piece : cell.string().split(whiteSpace, Qt::SkipEmptyParts))
        longest = std::max(longest, std::ceil(metrics.horizontalAdvance(piece)));
    return longest;
}

// Rows may differ in length; the longest one decides, and no rows give 0.
qsizetype columnCount(const std::vector<std::vector<AttributedText>>& rows)
{
    size_t count = 0;
    for (const auto& row : rows)
        count = std::max(count, row.size());
    return qsizetype(count);
}

// Sets the column's alignment over the whole text; a cell without one, or an empty cell, comes
// back unchanged.
AttributedText aligned(const AttributedText& cell, std::optional<TextAlignment> alignment)
{
    AttributedText copy = cell;
    if (alignment && copy.length() > 0) {
        ParagraphStyle style;
        style.alignment = *alignment;
        TextAttributes attributes;
        attributes.paragraphStyle = style;
        copy.addAttributes(attributes, {0, copy.length()});
    }
    return copy;
}

// The tallest picture of that width within the side and bitmap limits.
qreal tallestPicture(qreal width)
{
    // Bitmap area in square points: a pixel takes 4 bytes, and a point covers scale times scale
    // pixels, so at scale 2 it costs 16 bytes. Dividing by the width gives the rows allowed.
    const qreal bitmapRows
        = qreal(TableRenderer::maximumBitmapBytes) / (4 * TableRenderer::bitmapScale * TableRenderer::bitmapScale);
    // A picture that is too wide gets -1, which even a height of 0 exceeds, so render() refuses it
    // at the first row.
    return width > TableRenderer::maximumSide
        ? -1
        : std::min(TableRenderer::maximumSide, bitmapRows / std::max<qreal>(width, 1));
}

QString cacheKeyOf(qreal width, const QString& key)
{
    // The fraction of the width is dropped, so 300.2 and 300.9 share an entry.
    return QString::number(qint64(width)) + u'|' + key;
}

} // namespace

TableRenderer::Drawing::Drawing(std::vector<std::vector<AttributedText>> cells, std::vector<qreal> widths,
    std::vector<qreal> heights, qreal gutter, qreal rowGap, QColor rule, qreal width)
    : m_cells(std::move(cells))
    , m_widths(std::move(widths))
    , m_heights(std::move(heights))
    , m_gutter(gutter)
    , m_rowGap(rowGap)
    , m_rule(rule)
    , m_width(width)
{
}

void TableRenderer::Drawing::draw(QPainter& painter) const
{
    qreal y = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        qreal x = 0;
        for (size_t j = 0; j < m_cells[i].size(); ++j) {
            // Cells are laid out anew for each drawing, so the shared Drawing carries no layout
            // state between callers.
            CellLayout(m_cells[i][j], m_widths[j]).paint(painter, QRectF(x, y, m_widths[j], m_heights[i]));
            x += m_widths[j] + m_gutter;
        }
        y += m_heights[i];
        if (i == 0) {
            // The rule is one point thick, centered in the first of two gaps below the top row.
            // With a row 20 high and a gap of 10 it covers 24.5 to 25.5, and the next row starts
            // at 40.
            painter.fillRect(QRectF(0, y + m_rowGap * 0.5 - 0.5, m_width, 1), m_rule);
            y += m_rowGap;
        }
        y += m_rowGap;
    }
}

qint64 TableRenderer::Drawing::cost() const
{
    // The text and a run or two of attributes per cell.
    qint64 bytes = qint64(sizeof(Drawing)) + qint64(m_widths.size() + m_heights.size()) * qint64(sizeof(qreal));
    // An estimate: two bytes per character and a flat 256 for attributes, so a cell of 10
    // characters counts 276.
    for (const auto& row : m_cells)
        for (const AttributedText& cell : row)
            bytes += 2 * cell.length() + 256;
    return bytes;
}

TableRenderer::TableRenderer(ImageStore& pictures, qint64 budgetBytes)
    : m_pictures(pictures)
    , m_budget(budgetBytes)
{
    // The size returned is in points, while the bitmap has bitmapScale pixels to the point. Either
    // lookup may fail if the entry has been dropped meanwhile.
    m_pictures.setSchemeResolver(QString(scheme), [this](const QUrl& url) -> std::optional<Picture> {
        const std::optional<Rendered> drawn = rendered(url);
        const std::optional<QImage> pixels = keptBitmap(url);
        if (!drawn || !pixels)
            return std::nullopt;
        return Picture{*pixels, drawn->size};
    });
}

TableRenderer::~TableRenderer()
{
    // The resolver captured this object, so it must not outlive it.
    m_pictures.removeSchemeResolver(QString(scheme));
}

std::optional<TableRenderer::Rendered> TableRenderer::cached(qreal width, const QString& key)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_byKey.find(cacheKeyOf(width, key));
    if (found == m_byKey.end())
        return std::nullopt;
    // Splicing moves the node without invalidating iterators, so both tables stay right.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return found.value()->rendered;
}

std::optional<TableRenderer::Rendered> TableRenderer::render(const std::vector<std::vector<AttributedText>>& rows,
    const std::vector<std::optional<TextAlignment>>& alignments, qreal width, Spacing spacing, const QColor& rule,
    const QString& key)
{
    // A cached table returns before any measuring. Refused tables are not stored, so they are
    // checked again on each call.
    if (const std::optional<Rendered> found = cached(width, key))
        return found;
    const QString cacheKey = cacheKeyOf(width, key);

    const qsizetype columns = columnCount(rows);
    // The gaps alone may already pass the tallest picture allowed: thousands of rows are refused
    // before a cell is measured.
    if (columns < 1 || spacing.rowGap * qreal(rows.size()) > maximumSide)
        return std::nullopt;
    const std::vector<qreal> widths = columnWidths(rows, columns, width, spacing.gutter);
    const qreal pictureWidth
        = spacing.gutter * qreal(columns - 1) + std::accumulate(widths.begin(), widths.end(), qreal(0));
    const qreal tallest = tallestPicture(std::ceil(pictureWidth));

    // Each cell laid out in its column for its height, as long as the picture stays within bounds.
    std::vector<std::vector<std::unique_ptr<CellLayout>>> cells;
    std::vector<qreal> heights;
    qreal rowHeights = 0;
    for (const auto& row : rows) {
        auto& laidOut = cells.emplace_back();
        qreal height = 0;
        for (size_t j = 0; j < row.size() && qsizetype(j) < columns; ++j) {
            // Alignments may be fewer than the columns; the rest keep the cell's own.
            laidOut.push_back(std::make_unique<CellLayout>(
                aligned(row[j], j < alignments.size() ? alignments[j] : std::nullopt), widths[j]));
            height = std::max(height, laidOut.back()->height());
        }
        heights.push_back(height);
        rowHeights += height;
        // Checked after each row, so a table that grows too tall stops before the remaining rows
        // are laid out.
        if (std::ceil(spacing.rowGap * qreal(heights.size()) + rowHeights) > tallest)
            return std::nullopt;
    }
    // One gap per row matches draw(): the second gap under the top row stands in for the one not
    // needed after the last.
    const QSizeF size(std::ceil(pictureWidth), std::ceil(spacing.rowGap * qreal(rows.size()) + rowHeights));

    std::vector<std::vector<AttributedText>> drawn;
    // These texts already carry their column's alignment, so the Drawing needs no alignments of
    // its own.
    for (const auto& row : cells) {
        auto& texts = drawn.emplace_back();
        for (const auto& cell : row)
            texts.push_back(cell->text());
    }
    auto drawing = std::make_shared<const Drawing>(
        std::move(drawn), widths, std::move(heights), spacing.gutter, spacing.rowGap, rule, pictureWidth);

    QMutexLocker locker(&m_lock);
    // The counter rises under the lock, so each picture gets a URL of its own and a redrawn table
    // never reuses an old one.
    const Rendered rendered{QUrl(QString(scheme) + QStringLiteral(":/") + QString::number(++m_pictureCount)), size};
    store(cacheKey, rendered, std::move(drawing));
    return rendered;
}

// Columns take their natural widths if these fit. Otherwise each starts from its longest word and
// shares the remaining space by how much more it wants. Natural widths 300 and 100 with words of
// 60 and 40 in 300 available: 200 is left, split 240 to 60, which gives 220 and 80.
std::vector<qreal> TableRenderer::columnWidths(
    const std::vector<std::vector<AttributedText>>& rows, qsizetype columns, qreal width, qreal gutter)
{
    std::vector<qreal> natural(size_t(std::max<qsizetype>(columns, 0)), 0);
    std::vector<qreal> minimum = natural;
    for (const auto& row : rows) {
        for (size_t j = 0; j < row.size() && j < natural.size(); ++j) {
            natural[j] = std::max(natural[j], naturalWidth(row[j]));
            minimum[j] = std::max(minimum[j], longestWordWidth(row[j]));
        }
    }
    // At least 20 points per column, so the space stays positive when gutters use up the width: 10
    // columns with gutters of 10 in 100 get 200, and the picture is then wider than asked.
    const qreal available = std::max(width - gutter * qreal(columns - 1), qreal(columns) * 20);
    const qreal naturalSum = std::accumulate(natural.begin(), natural.end(), qreal(0));
    if (naturalSum <= available)
        return natural;
    const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
    std::vector<qreal> result;
    // Not even the longest words fit, so all columns shrink in proportion: 300 and 100 in 200
    // become 150 and 50. The sum is at least the positive space available, so the division is
    // sound.
    if (minimumSum >= available) {
        for (const qreal m : minimum)
            result.push_back(m * available / minimumSum);
        return result;
    }
    qreal slackSum = 0;
    for (size_t j = 0; j < natural.size(); ++j)
        slackSum += std::max<qreal>(0, natural[j] - minimum[j]);
    for (size_t j = 0; j < natural.size(); ++j) {
        // The word measure uses one font and may exceed the laid-out width; such a column has no
        // slack rather than a negative one.
        const qreal slack = std::max<qreal>(0, natural[j] - minimum[j]);
        result.push_back(minimum[j] + (slackSum > 0 ? (available - minimumSum) * slack / slackSum : 0));
    }
    return result;
}

// Counts as a use and moves the entry to the front. The shared pointer keeps the drawing alive if
// the entry is evicted while a caller paints.
std::shared_ptr<const TableRenderer::Drawing> TableRenderer::image(const QUrl& url) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_byURL.find(url);
    if (found == m_byURL.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return found.value()->drawing;
}

// Unlike image(), this leaves the order of use alone.
std::optional<TableRenderer::Rendered> TableRenderer::rendered(const QUrl& url) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_byURL.find(url);
    return found == m_byURL.end() ? std::nullopt : std::optional(found.value()->rendered);
}

std::optional<QImage> TableRenderer::bitmap(const QUrl& url, qreal scale) const
{
    const std::optional<Rendered> drawn = rendered(url);
    // Each lookup locks by itself, so the entry can go between them; both results are tested
    // below.
    const std::shared_ptr<const Drawing> drawing = image(url);
    if (!drawn || !drawing)
        return std::nullopt;
    QImage bitmap((drawn->size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    // With the ratio set, the painter works in points and the drawing needs no scaling of its own.
    bitmap.setDevicePixelRatio(scale);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    drawing->draw(painter);
    return bitmap;
}

std::optional<QImage> TableRenderer::keptBitmap(const QUrl& url) const
{
    {
        // The image is copied out under the lock, since another thread could drop the entry behind
        // the pointer. The block then ends because bitmap() locks again.
        QMutexLocker locker(&m_lock);
        if (const QImage* kept = m_bitmaps.find(url))
            return *kept;
    }
    std::optional<QImage> drawn = bitmap(url, bitmapScale);
    if (!drawn)
        return std::nullopt;
    QMutexLocker locker(&m_lock);
    // The picture may have been forgotten while it was drawn: its bitmap is not kept then. One
    // that would crowd out the others is drawn again when asked.
    if (m_byURL.contains(url) && drawn->sizeInBytes() <= bitmapBudgetBytes / 4)
        m_bitmaps.insert(url, *drawn, drawn->sizeInBytes());
    return drawn;
}

qint64 TableRenderer::usedBytes() const
{
    QMutexLocker locker(&m_lock);
    // Counts the drawings only; kept bitmaps have a budget of their own.
    return m_used;
}

// The caller holds the lock. The entry goes in front and the least recently used leave from the
// back until the budget holds, but the newest stays even if it alone exceeds it, so the URL just
// returned can be resolved.
void TableRenderer::store(const QString& key, const Rendered& rendered, std::shared_ptr<const Drawing> drawing)
{
    // A second caller that drew the same table meanwhile replaces the first one's picture.
    if (const auto found = m_byKey.find(key); found != m_byKey.end())
        removeLocked(found.value());
    const qint64 cost = drawing->cost() + key.size() * 2;
    m_entries.push_front(Entry{key, rendered, std::move(drawing), cost});
    m_byKey.insert(key, m_entries.begin());
    m_byURL.insert(rendered.url, m_entries.begin());
    m_used += cost;
    while (m_used > m_budget && m_entries.size() > 1)
        removeLocked(std::prev(m_entries.end()));
}

// The caller holds the lock. The entry is erased last because its key and URL are needed to clear
// the other tables, which would otherwise keep dangling iterators.
void TableRenderer::removeLocked(Entries::iterator entry)
{
    m_used -= entry->cost;
    m_byKey.remove(entry->key);
    m_byURL.remove(entry->rendered.url);
    m_bitmaps.remove(entry->rendered.url);
    m_entries.erase(entry);
}

} // namespace bw
