/*
 * Renders short Markdown samples into throwaway images so that the fonts they need are loaded.
 * steps() only builds the list; a sample is laid out and painted when the caller runs its step.
 */
#include "app/startup/FontWarmUp.h"

#include "export/RenderedDocument.h"
#include "styling/theme/MarkdownTheme.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace bw::FontWarmUp {

namespace {

const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog: *emphasis*, **strong**, `code` and [a link](https://example.com).\n",
    "# Heading\n\n## Heading\n\n### Heading\n",
};

void draw(const QString& sample, const MarkdownTheme& theme)
{
    const RenderedDocument rendering(
        sample, theme, RenderedDocument::Options{.documentURL = std::nullopt, .width = theme.contentWidth()});
    // Rounded up so that a fractional size keeps its last pixels: a height of 80.2 gives 81 rows.
    QImage image(int(std::ceil(rendering.width())), int(std::ceil(rendering.height())), QImage::Format_RGB32);
    if (image.isNull())
        return;
    QPainter painter(&image);
    rendering.paint(painter, image.rect());
}

} // namespace

std::vector<std::function<void()>> steps(const MarkdownTheme& theme)
{
    std::vector<std::function<void()>> steps;
    // Each step holds its own copy of the theme, so it may run after the caller's is gone.
    for (const char* sample : kSamples)
        steps.push_back([sample, theme] { draw(QString::fromUtf8(sample), theme); });
    return steps;
}

} // namespace bw::FontWarmUp
