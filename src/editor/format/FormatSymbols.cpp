/*
 * Turns a symbol name into a pixmap for the screen's pixel ratio. pixmap() looks the name up in a
 * fixed table, then in a cache, and only then takes the icon theme's picture or renders the
 * table's own SVG paths through drawn(). Results stay cached for the life of the program, keyed by
 * name, pixel size and colour.
 */
#include "editor/format/FormatSymbols.h"

#include <QBuffer>
#include <QHash>
#include <QIcon>
#include <QImageReader>

namespace bw::FormatSymbols {

namespace {

// The pointers refer to string literals, so entries can be copied freely and nothing has to be
// released.
struct Symbol {
    // The freedesktop icon-theme name, where one fits.
    const char* themeName;
    // Drawn on a 16-unit grid with round pen ends.
    const char* paths;
    // Applies to the entries that give no width of their own; bold and the check mark are drawn
    // heavier.
    double strokeWidth = 1.5;
};

const QHash<QString, Symbol>& symbols()
{
    // Built on the first call and constant from then on, so an iterator or reference into it stays
    // valid.
    static const QHash<QString, Symbol> table{
        {QStringLiteral("bold"),
            {"format-text-bold", R"(<path d="M4.5 2.5h4a3 3 0 0 1 0 6h-4z M4.5 8.5h4.7a3.25 3.25 0 0 1 0 6.5H4.5z"/>)",
                2.1}},
        {QStringLiteral("italic"), {"format-text-italic", R"(<path d="M7 2.5h6 M3 13.5h6 M10 2.5L6 13.5"/>)"}},
        {QStringLiteral("strikethrough"),
            {"format-text-strikethrough",
                R"(<path d="M11.5 4.3c-.6-1.1-1.9-1.8-3.5-1.8-2 0-3.5 1-3.5 2.6 0 1.2.8 1.9 2 2.4 M2 8.5h12 M10 9.8c1 .5 1.6 1.2 1.6 2.2 0 1.7-1.6 2.6-3.6 2.6-1.8 0-3.2-.7-3.8-2"/>)"}},
        {QStringLiteral("underline"),
            {"format-text-underline", R"(<path d="M4.5 2v5.5a3.5 3.5 0 0 0 7 0V2 M3 14.5h10"/>)"}},
        {QStringLiteral("highlighter"),
            {nullptr, R"(<path d="M10 2.2l3.8 3.8-6.2 6.2H3.8V8.4z M8 4.2l3.8 3.8 M2.5 14.5h11"/>)"}},
        {QStringLiteral("link"),
            {"insert-link",
                R"(<path d="M6.3 9.7l3.4-3.4 M7.6 4.4l1.1-1.1a2.6 2.6 0 0 1 3.7 3.7l-1.1 1.1 M8.4 11.6l-1.1 1.1a2.6 2.6 0 0 1-3.7-3.7l1.1-1.1"/>)"}},
        {QStringLiteral("curlybraces"),
            {nullptr,
                R"(<path d="M5.5 2.5c-1.4 0-2 .6-2 2v1.8c0 1-.5 1.7-1.5 1.7 1 0 1.5.7 1.5 1.7v1.8c0 1.4.6 2 2 2 M10.5 2.5c1.4 0 2 .6 2 2v1.8c0 1 .5 1.7 1.5 1.7-1 0-1.5.7-1.5 1.7v1.8c0 1.4-.6 2-2 2"/>)"}},
        {QStringLiteral("textformat.superscript"),
            {nullptr, R"(<path d="M2 6.5l5.5 7.5 M7.5 6.5L2 14 M10 4a1.6 1.6 0 0 1 3.2 0c0 1.3-3.2 2.5-3.2 4h3.4"/>)"}},
        {QStringLiteral("text.bubble"),
            {nullptr, R"(<path d="M2.5 3h11v7.5h-6L4.5 13.5v-3h-2z M5 5.8h6 M5 7.9h4"/>)"}},
        {QStringLiteral("minus"), {nullptr, R"(<path d="M2.5 8h11"/>)"}},
        {QStringLiteral("photo.badge.plus"),
            {"insert-image",
                R"(<rect x="1.5" y="3" width="10" height="8.5" rx="1.2"/><path d="M1.8 10l3-3 2.6 2.6 1.4-1.4 2.5 2.5"/><circle cx="8.4" cy="5.8" r=".9"/><path d="M13 9.5v5 M10.5 12h5"/>)"}},
        {QStringLiteral("checkmark"), {nullptr, R"(<path d="M3 8.6l3.2 3.2L13 4.6"/>)", 2.2}},
    };
    return table;
}

QPixmap drawn(const Symbol& symbol, int pixels, const QColor& colour)
{
    // The colour's name is written without alpha, so its opacity goes in separately as
    // stroke-opacity. Each arg() fills the lowest-numbered marker left; the paths come last, so
    // nothing in them can be taken for a marker.
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                                       "viewBox=\"0 0 16 16\" fill=\"none\" stroke=\"%1\" stroke-opacity=\"%2\" "
                                       "stroke-width=\"%3\" stroke-linecap=\"round\" stroke-linejoin=\"round\">%4</svg>")
                            .arg(colour.name(QColor::HexRgb))
                            .arg(colour.alphaF())
                            .arg(symbol.strokeWidth)
                            .arg(QString::fromUtf8(symbol.paths));
    // QBuffer refers to this array rather than copying it, so the array must outlive the buffer,
    // and the buffer the reader.
    QByteArray bytes = svg.toUtf8();
    QBuffer buffer(&bytes);
    // Reading SVG needs Qt's SVG image plugin. Without it read() gives a null image and the result
    // is an empty pixmap.
    QImageReader reader(&buffer, "svg");
    // Set before reading, so the drawing is rendered at the final size instead of being enlarged
    // from its 16-unit grid.
    reader.setScaledSize(QSize(pixels, pixels));
    return QPixmap::fromImage(reader.read());
}

} // namespace

QPixmap pixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio)
{
    const auto symbol = symbols().constFind(name);
    if (symbol == symbols().constEnd())
        return {};
    // A 16-point symbol at a ratio of 1.5 is made 24 pixels wide.
    const int pixels = qRound(size * devicePixelRatio);
    // There is no lock around the cache, so this is for the GUI thread, where pixmaps belong
    // anyway.
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(name).arg(pixels).arg(colour.name(QColor::HexArgb));
    if (const auto cached = cache.constFind(key); cached != cache.constEnd())
        return *cached;
    QPixmap result;
    // A theme icon keeps its own colours; the colour passed in affects only the drawing in the
    // other branch.
    if (symbol->themeName && QIcon::hasThemeIcon(QString::fromLatin1(symbol->themeName)))
        result = QIcon::fromTheme(QString::fromLatin1(symbol->themeName)).pixmap(QSize(pixels, pixels));
    else
        result = drawn(*symbol, pixels, colour);
    // Makes a drawn picture of 24 pixels at ratio 1.5 take up 16 points when painted.
    result.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, result);
    return result;
}

} // namespace bw::FormatSymbols
