/*
 * Turns indents into line edges; a tail indent of -20 in width 300 gives 280.
 */
#include "text/ParagraphStyle.h"

namespace bw {

qreal ParagraphStyle::lineStart(bool firstLine) const
{
    return firstLine ? firstLineHeadIndent : headIndent;
}

qreal ParagraphStyle::lineEnd(qreal containerWidth) const
{
    return tailIndent > 0 ? tailIndent : containerWidth + tailIndent;
}

} // namespace bw
