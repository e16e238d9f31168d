#pragma once

#include "layout/TextLayout.h"
#include "text/AttributedText.h"

#include <QImage>
#include <QString>

namespace bw::test {

// Draws the text through TextLayout in a column of the given width on white, with a margin of
// 10 points, at two pixels per point.
QImage renderText(const AttributedText& text, qreal width, const GlyphSubstitutions& substitutions = {});

// Renders and writes outputPath(fileName) as a PNG for a reviewer to look at; answers the path.
QString writeTextPng(
    const AttributedText& text, qreal width, const QString& fileName, const GlyphSubstitutions& substitutions = {});

} // namespace bw::test
