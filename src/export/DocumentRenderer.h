#pragma once

#include "export/RenderedDocument.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace bw {

struct MarkdownTheme;

// Documents laid out and drawn off screen exactly as the editor draws them, for printing, the
// window's thumbnail, the file manager's thumbnailer and the previewer. It keeps no state: every
// rendering is made for one use. GUI thread only.
namespace DocumentRenderer {

// A thumbnail lays out only the text up to the first line end after this many UTF-16 units.
inline constexpr qsizetype thumbnailCut = 4000;
// Without a line end within as many units again, the text is cut at the last whole character
// before twice the length, so that one endless paragraph costs no more than a few screens.
inline constexpr qsizetype thumbnailHardCut = 2 * thumbnailCut;
inline constexpr int thumbnailQuality = 80;

std::unique_ptr<RenderedDocument> makeView(const QString& text, const MarkdownTheme& theme,
    const std::optional<QUrl>& documentURL, qreal width, bool paper, bool screenplay);

// The width of a thumbnail page: the theme's column, its padding on both sides and 40 more.
int thumbnailWidth(const MarkdownTheme& theme);
// A page of the width and 1.3 times as high.
int pageHeight(int width);
// The start of the text a thumbnail shows.
QString thumbnailText(const QString& text);

// The top page of the rendering at the scale (1: one pixel a point), its background filled
// below the text; nothing when no image of that size can be made.
std::optional<QImage> topPage(const RenderedDocument& rendering, qreal scale = 1);

// The top page of the text as a JPEG, for a TextBundle's QuickLook folder.
std::optional<QByteArray> thumbnail(
    const QString& text, const std::optional<QUrl>& documentURL, const MarkdownTheme& theme);

} // namespace DocumentRenderer
} // namespace bw
