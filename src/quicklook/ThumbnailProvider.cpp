/*
 * Takes one thumbnail from the command line to a PNG. run() checks the arguments before any other
 * work, fetches the settings and the desktop's appearance, has page() draw the image and then
 * writes it. A step that reports failure ends the run through fail(), with status 1.
 */
#include "quicklook/ThumbnailProvider.h"

#include "export/DocumentRenderer.h"
#include "platform/BundledFonts.h"
#include "platform/UserDefaults.h"
#include "quicklook/QuickLookSupport.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bw::ThumbnailProvider {

namespace {

// Larger thumbnails than this are no thumbnails; the limit also bounds the bitmap.
constexpr int maximumSize = 4096;

// The smaller ratio makes both sides fit: a 600 × 800 page at size 256 gets 0.32 and becomes 192 ×
// 256. Neither side of the page may be zero.
qreal fittingScale(QSize page, int size)
{
    return std::min(qreal(size) / page.height(), qreal(size) / page.width());
}

int fail(const QString& message)
{
    std::fprintf(stderr, "brellonwick-thumbnailer: %s\n", qPrintable(message));
    return 1;
}

} // namespace

QSize fittedSize(QSize page, int size)
{
    const qreal scale = fittingScale(page, size);
    return {int(std::round(page.width() * scale)), int(std::round(page.height() * scale))};
}

Page page(const QString& path, int size, const UserDefaults& settings, bool dark)
{
    const QuickLookSupport::Text read = QuickLookSupport::text(path, QuickLookSupport::thumbnailHeadBytes);
    if (!read.error.isEmpty())
        return {std::nullopt, read.error};
    // Only now: a file that cannot be read is answered without starting the font machinery.
    BundledFonts::registerAll();
    const bool screenplay = QuickLookSupport::isScreenplay(path);
    MarkdownTheme theme = QuickLookSupport::theme(dark, settings);
    if (screenplay)
        theme = theme.forScreenplay();
    // The page is laid out at the theme's own width and only scaled when drawn, so line breaks do
    // not depend on the thumbnail size asked for. The screenplay variant of the theme must
    // therefore be chosen before this.
    const int width = DocumentRenderer::thumbnailWidth(theme);
    const auto rendering = DocumentRenderer::makeView(DocumentRenderer::thumbnailText(read.text), theme,
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), width, false, screenplay);
    const qreal scale = fittingScale(QSize(width, DocumentRenderer::pageHeight(width)), size);
    auto image = DocumentRenderer::topPage(*rendering, scale);
    if (!image)
        return {std::nullopt, QStringLiteral("Cannot make a %1-pixel image").arg(size)};
    return {std::move(image), QString()};
}

int run(const QStringList& arguments)
{
    if (arguments.size() != 4 || arguments.at(0) != QLatin1String("-s"))
        return fail(QStringLiteral("usage: brellonwick-thumbnailer -s SIZE INPUT OUTPUT.png"));
    bool ok = false;
    const int size = arguments.at(1).toInt(&ok);
    // Text such as "256px" or "25.5" leaves ok false and is refused like a number out of range.
    if (!ok || size < 1 || size > maximumSize)
        return fail(QStringLiteral("The size must be a whole number from 1 to %1").arg(maximumSize));
    const auto settings = QuickLookSupport::adoptedSettings();
    const Page made = page(arguments.at(2), size, *settings, QuickLookSupport::systemIsDark());
    if (!made.image)
        return fail(made.error);
    QString error;
    if (!QuickLookSupport::writePng(*made.image, arguments.at(3), error))
        return fail(error);
    return 0;
}

} // namespace bw::ThumbnailProvider
