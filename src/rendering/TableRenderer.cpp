#include "rendering/TableRenderer.h"

#include "platform/TextLayout.h"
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
    CellLayout(const CellLayout&) = delete;
    CellLayout& operator=(const CellLayout&) = delete;

    qreal height() const { return m_text.length() == 0 ? 0 : std::ceil(m_layout.usedRect().bottom()); }

    void paint(QPainter& painter, const QRectF& rect) const
    {
        if (m_text.length() > 0)
            m_layout.paint(painter, rect.topLeft(), rect);
    }

private:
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

qsizetype columnCount(const std::vector<std::vector<AttributedText>>& rows)
{
    size_t count = 0;
    for (const auto& row : rows)
        count = std::max(count, row.size());
    return qsizetype(count);
}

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

} // namespace

TableRenderer::TableRenderer(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
}

TableRenderer& TableRenderer::shared()
{
    static TableRenderer& renderer = []() -> TableRenderer& {
        static TableRenderer instance;
        ImageStore::shared().setSchemeResolver(
            QStringLiteral("brellonwick-table"), [](const QUrl& url) -> std::optional<Picture> {
                const std::optional<Rendered> rendered = instance.rendered(url);
                const std::optional<QImage> bitmap = instance.bitmap(url, bitmapScale);
                if (!rendered || !bitmap)
                    return std::nullopt;
                return Picture{*bitmap, rendered->size};
            });
        return instance;
    }();
    return renderer;
}

std::optional<TableRenderer::Rendered> TableRenderer::render(const std::vector<std::vector<AttributedText>>& rows,
    const std::vector<std::optional<TextAlignment>>& alignments, qreal width, Spacing spacing, const QColor& rule,
    const QString& key)
{
    const QString cacheKey = QString::number(qint64(width)) + u'|' + key;
    {
        QMutexLocker locker(&m_lock);
        if (const auto found = m_byKey.find(cacheKey); found != m_byKey.end()) {
            m_entries.splice(m_entries.begin(), m_entries, found.value());
            return found.value()->rendered;
        }
    }

    const qsizetype columns = columnCount(rows);
    if (columns < 1)
        return std::nullopt;
    const std::vector<qreal> widths = columnWidths(rows, columns, width, spacing.gutter);

    // Each cell laid out once in its column, for its height and for drawing.
    std::vector<std::vector<std::unique_ptr<CellLayout>>> cells;
    std::vector<qreal> heights;
    for (const auto& row : rows) {
        auto& laidOut = cells.emplace_back();
        qreal height = 0;
        for (size_t j = 0; j < row.size() && qsizetype(j) < columns; ++j) {
            laidOut.push_back(std::make_unique<CellLayout>(
                aligned(row[j], j < alignments.size() ? alignments[j] : std::nullopt), widths[j]));
            height = std::max(height, laidOut.back()->height());
        }
        heights.push_back(height);
    }

    const qreal pictureWidth
        = spacing.gutter * qreal(columns - 1) + std::accumulate(widths.begin(), widths.end(), qreal(0));
    const qreal pictureHeight
        = std::ceil(spacing.rowGap * qreal(rows.size()) + std::accumulate(heights.begin(), heights.end(), qreal(0)));
    const QSizeF size(std::ceil(pictureWidth), pictureHeight);
    if (!(size.width() <= maximumSide && size.height() <= maximumSide)
        || 4 * (bitmapScale * size.width()) * (bitmapScale * size.height()) > qreal(maximumBitmapBytes))
        return std::nullopt;

    QPicture picture;
    {
        QPainter painter(&picture);
        qreal y = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            qreal x = 0;
            for (size_t j = 0; j < cells[i].size(); ++j) {
                cells[i][j]->paint(painter, QRectF(x, y, widths[j], heights[i]));
                x += widths[j] + spacing.gutter;
            }
            y += heights[i];
            if (i == 0) {
                painter.fillRect(QRectF(0, y + spacing.rowGap * 0.5 - 0.5, pictureWidth, 1), rule);
                y += spacing.rowGap;
            }
            y += spacing.rowGap;
        }
    }
    picture.setBoundingRect(QRect(QPoint(0, 0), size.toSize()));

    QMutexLocker locker(&m_lock);
    const Rendered rendered{QUrl(QStringLiteral("brellonwick-table:/") + QString::number(++m_pictureCount)), size};
    store(cacheKey, rendered, picture);
    return rendered;
}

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
    const qreal available = std::max(width - gutter * qreal(columns - 1), qreal(columns) * 20);
    const qreal naturalSum = std::accumulate(natural.begin(), natural.end(), qreal(0));
    if (naturalSum <= available)
        return natural;
    const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
    std::vector<qreal> result;
    if (minimumSum >= available) {
        for (const qreal m : minimum)
            result.push_back(m * available / minimumSum);
        return result;
    }
    qreal slackSum = 0;
    for (size_t j = 0; j < natural.size(); ++j)
        slackSum += std::max<qreal>(0, natural[j] - minimum[j]);
    for (size_t j = 0; j < natural.size(); ++j) {
        const qreal slack = std::max<qreal>(0, natural[j] - minimum[j]);
        result.push_back(minimum[j] + (slackSum > 0 ? (available - minimumSum) * slack / slackSum : 0));
    }
    return result;
}

std::optional<QPicture> TableRenderer::image(const QUrl& url) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_byURL.find(url);
    if (found == m_byURL.end())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return found.value()->picture;
}

std::optional<TableRenderer::Rendered> TableRenderer::rendered(const QUrl& url) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_byURL.find(url);
    return found == m_byURL.end() ? std::nullopt : std::optional(found.value()->rendered);
}

std::optional<QImage> TableRenderer::bitmap(const QUrl& url, qreal scale) const
{
    const std::optional<Rendered> drawn = rendered(url);
    const std::optional<QPicture> picture = image(url);
    if (!drawn || !picture)
        return std::nullopt;
    QImage bitmap((drawn->size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.setDevicePixelRatio(scale);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.drawPicture(0, 0, *picture);
    return bitmap;
}

qint64 TableRenderer::usedBytes() const
{
    QMutexLocker locker(&m_lock);
    return m_used;
}

void TableRenderer::store(const QString& key, const Rendered& rendered, const QPicture& picture)
{
    // A second caller that drew the same table meanwhile replaces the first one's picture.
    if (const auto found = m_byKey.find(key); found != m_byKey.end())
        removeLocked(found.value());
    const qint64 cost = std::max<qint64>(picture.size(), 1) + key.size() * 2;
    m_entries.push_front(Entry{key, rendered, picture, cost});
    m_byKey.insert(key, m_entries.begin());
    m_byURL.insert(rendered.url, m_entries.begin());
    m_used += cost;
    while (m_used > m_budget && m_entries.size() > 1)
        removeLocked(std::prev(m_entries.end()));
}

void TableRenderer::removeLocked(Entries::iterator entry)
{
    m_used -= entry->cost;
    m_byKey.remove(entry->key);
    m_byURL.remove(entry->rendered.url);
    m_entries.erase(entry);
}

} // namespace bw
