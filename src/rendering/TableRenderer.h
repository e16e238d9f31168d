#pragma once

#include "rendering/MemoryCache.h"
#include "text/AttributedText.h"
#include "text/ParagraphStyle.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

class ImageStore;

// Draws a table too wide for the text column into one picture: wrapped cells in computed column
// widths, a gap between rows and a one-point rule under the header. A picture keeps what it
// draws and draws it when asked, so a wide table costs what its text costs, not a bitmap of its area. Each
// picture gets a "brellonwick-table:/N" URL, N counting up from 1 and never reused; pictures and
// their cache entries are kept least recently used first out within a memory budget.
class TableRenderer {
public:
    struct Rendered {
        QUrl url;
        QSizeF size;

        friend bool operator==(const Rendered&, const Rendered&) = default;
    };

    // What a picture draws, kept instead of pixels: the cells with their alignment applied, the
    // column widths and row heights, and the spacing and rule colour.
    class Drawing {
    public:
        Drawing(std::vector<std::vector<AttributedText>> cells, std::vector<qreal> widths, std::vector<qreal> heights,
            qreal gutter, qreal rowGap, QColor rule, qreal width);

        // Top to bottom from (0, 0), one point a unit.
        void draw(QPainter& painter) const;
        // Roughly what it holds, in bytes.
        qint64 cost() const;

    private:
        std::vector<std::vector<AttributedText>> m_cells;
        std::vector<qreal> m_widths;
        std::vector<qreal> m_heights;
        qreal m_gutter;
        qreal m_rowGap;
        QColor m_rule;
        qreal m_width;
    };

    struct Spacing {
        // Horizontal space between columns.
        qreal gutter = 0;
        // Vertical space between rows.
        qreal rowGap = 0;
    };

    // A picture never grows past this many points on a side, and one whose area would take more
    // than maximumBitmapBytes as a 32-bit bitmap at bitmapScale is refused: whoever draws it may
    // still need a bitmap of it.
    static constexpr qreal maximumSide = 32767;
    static constexpr QLatin1StringView scheme{"brellonwick-table"};
    static constexpr qint64 maximumBitmapBytes = qint64(256) << 20;
    // The picture store's bitmaps are kept within this budget, most recently used last out: a
    // table on screen is drawn once, not at every paint.
    static constexpr qint64 bitmapBudgetBytes = qint64(64) << 20;

    // Answers the picture store's "brellonwick-table" URLs with bitmaps at bitmapScale while it lives.
    explicit TableRenderer(ImageStore& pictures, qint64 budgetBytes = qint64(64) << 20);
    ~TableRenderer();

    // The picture rendered before under the key at the width, if it is still kept; a table styled
    // again unchanged is found without making its cells.
    std::optional<Rendered> cached(qreal width, const QString& key);

    // Nothing when no row has a cell, or when the picture would be too large.
    std::optional<Rendered> render(const std::vector<std::vector<AttributedText>>& rows,
        const std::vector<std::optional<TextAlignment>>& alignments, qreal width, Spacing spacing, const QColor& rule,
        const QString& key);

    static std::vector<qreal> columnWidths(
        const std::vector<std::vector<AttributedText>>& rows, qsizetype columns, qreal width, qreal gutter);

    // The picture stored under a URL this renderer made and still holds.
    std::shared_ptr<const Drawing> image(const QUrl& url) const;

    // The size of the picture stored under the URL.
    std::optional<Rendered> rendered(const QUrl& url) const;

    // The stored picture drawn into a bitmap at the scale (pixels per point), for those that
    // need one.
    std::optional<QImage> bitmap(const QUrl& url, qreal scale) const;
    static constexpr qreal bitmapScale = 2;

    // What the stored pictures take, in bytes.
    qint64 usedBytes() const;

private:
    struct Entry {
        QString key;
        Rendered rendered;
        std::shared_ptr<const Drawing> drawing;
        qint64 cost = 0;
    };
    using Entries = std::list<Entry>;

    // The bitmap at bitmapScale the picture store answers, drawn once while it stays in the cache.
    std::optional<QImage> keptBitmap(const QUrl& url) const;
    void store(const QString& key, const Rendered& rendered, std::shared_ptr<const Drawing> drawing);
    void removeLocked(Entries::iterator entry);

    ImageStore& m_pictures;
    mutable QMutex m_lock;
    qint64 m_budget;
    qint64 m_used = 0;
    quint64 m_pictureCount = 0;
    // Most recently used first.
    mutable Entries m_entries;
    QHash<QString, Entries::iterator> m_byKey;
    QHash<QUrl, Entries::iterator> m_byURL;
    mutable MemoryCache<QUrl, QImage> m_bitmaps{bitmapBudgetBytes};
};

} // namespace bw
