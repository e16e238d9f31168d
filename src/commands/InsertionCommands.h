#pragma once

#include "text/ProposedChange.h"

#include <QString>

namespace bw::MarkdownCommands {

// A numbered footnote reference after the selection and its definition at the end of the text,
// with the caret on the definition.
ProposedChange footnote(const QString& text, TextRange selection);

// Inline code on a selection within one line (or the backticks around it taken off); a fenced
// block otherwise. The delimiters are always longer than any backtick run they enclose.
ProposedChange code(const QString& text, TextRange selection);

// Where a picture link for the path goes and what is written there: under a list item, indented
// as its content; elsewhere as a paragraph of its own.
TextReplacement pictureInsertion(const QString& path, const QString& text, TextRange range);

} // namespace bw::MarkdownCommands
