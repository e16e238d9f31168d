#pragma once

#include <QStringView>

namespace bw::MarkdownExtensions {

// The colour of a callout, chosen by its type word.
enum class CalloutTint { blue, green, purple, orange, red, cyan, gray };

// The tint of a callout type word, in any letter case; words it does not know are blue.
CalloutTint calloutTint(QStringView type);

} // namespace bw::MarkdownExtensions
