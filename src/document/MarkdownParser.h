#pragma once

#include "document/MarkdownNode.h"

#include <QStringView>

namespace bw {

// The Markdown parser: CommonMark with tables, strikethrough (one or two tildes) and task lists,
// smart punctuation and source positions always on. Footnote syntax is not parsed, so "[^1]: x"
// stays a reference definition; bare web addresses stay text.
namespace MarkdownParser {

// The document node of the text. Source positions follow the text exactly: 1-based lines ended
// by line feeds only, 1-based UTF-8 byte columns, exclusive ends.
MarkdownNode::Pointer parse(QStringView text);

} // namespace MarkdownParser
} // namespace bw
