/*
 * Prints a range for debug output and for test failures, with notFound in place of the huge number
 * that stands for it.
 */
#include "text/TextRange.h"

#include <QDebug>

#include <ostream>

namespace bw {

QDebug operator<<(QDebug debug, TextRange range)
{
    // Gives the caller's spacing back on return, as nospace() changes the stream.
    const QDebugStateSaver saver(debug);
    if (range.isFound())
        debug.nospace() << "TextRange{" << range.location << ", " << range.length << '}';
    else
        debug.nospace() << "TextRange{notFound, " << range.length << '}';
    return debug;
}

void PrintTo(TextRange range, std::ostream* out)
{
    if (range.isFound())
        *out << "{" << range.location << ", " << range.length << "}";
    else
        *out << "{notFound, " << range.length << "}";
}

} // namespace bw
