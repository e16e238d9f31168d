#pragma once

#include "document/markdown/LinkDefinition.h"
#include "document/markdown/MarkdownNode.h"

#include <QStringView>

#include <span>
#include <vector>

namespace bw {

// The Markdown parser: CommonMark with tables, strikethrough (one or two tildes) and task lists,
// smart punctuation and source positions always on. Footnote syntax is not parsed, so "[^1]: x"
// stays a reference definition; bare web addresses stay text.
namespace MarkdownParser {

// The document node of the text. Source positions follow the text exactly: 1-based lines ended
// by line feeds only, 1-based UTF-8 byte columns, exclusive ends.
MarkdownNode::Pointer parse(QStringView text);
// The same, read as if the known definitions stood before the text (as they do when the text is a
// region of a longer document); `found` receives the definitions the text itself holds, in the
// order read, their ranges counted in the text.
MarkdownNode::Pointer parse(
    QStringView text, std::span<const LinkDefinition> known, std::vector<LinkDefinition>& found);

// The label a bracketed text names as the parser matches references to definitions (case-folded,
// runs of white space made one space, trimmed), as LinkDefinition holds it; empty for none.
QString referenceLabel(QStringView bracketed);

} // namespace MarkdownParser
} // namespace bw
