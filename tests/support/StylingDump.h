#pragma once

#include <QString>

namespace bw {

class AttributedText;
struct MarkdownTheme;
struct StylingResult;

// Readable dumps for golden files. Colours are named after the theme field they equal (with
// their alpha when it differs), fonts by family, size and traits.
namespace StylingDump {

QString result(const StylingResult& result, const QString& text);
// One line per attribute run: its range, its text and every attribute it carries.
QString attributes(const AttributedText& storage, const MarkdownTheme& theme);

} // namespace StylingDump
} // namespace bw
