#pragma once

#include "text/LineRule.h"
#include "text/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace bw {

// What the editing commands and key handlers share in reading the text they are given.
namespace CommandText {

// The selection inside the text with both ends on composed-character boundaries (a caret inside a
// character moves to its start), so that no edit splits a character.
TextRange snapped(const QString& text, TextRange selection);

QStringView slice(const QString& text, TextRange range);
QStringView trimmedSpacesAndTabs(QStringView text);
bool isSpaceOrTab(QChar c);
// Blank: only spaces and tabs.
bool isBlank(QStringView text);
// The contents of the line holding the location.
QStringView lineContents(const QString& text, const LineRule::Bounds& line);
// The line before the one starting at lineStart; none for the first line.
std::optional<LineRule::Bounds> previousLine(const QString& text, qsizetype lineStart);

// The length of the white space (Unicode White_Space) at the end, or at the start, of the text.
qsizetype trailingWhitespace(QStringView text);
qsizetype leadingWhitespace(QStringView text);

// The longest run of the character in the text.
qsizetype longestRun(QStringView text, QChar c);

} // namespace CommandText
} // namespace bw
