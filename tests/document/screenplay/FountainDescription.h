#pragma once

#include "document/screenplay/Screenplay.h"

#include <QString>
#include <QStringList>

namespace bw::test {

// The lines of a text split by hand on every terminator the system knows, each as its range
// without the terminator.
std::vector<TextRange> fountainLines(const QString& text);

// One element in the form of the fixtures: its kind (with a section's level), then each mark and
// the scene number as "quoted text"@column, columns counted from the start of the element's line,
// then "dual" when set. For example: character mark="@"@0 mark=" ^"@4 dual
QString describe(const Screenplay::Element& element, const QString& text);

// Each element described, then each boneyard as "boneyard-range" line:column-line:column
// between the line of its first unit and the position after its last.
QStringList describe(const Screenplay& screenplay, const QString& text);

} // namespace bw::test
