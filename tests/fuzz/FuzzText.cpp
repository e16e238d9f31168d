/*
 * Reads fuzz bytes as text and aborts the process on request.
 */
#include "FuzzText.h"

#include <cstdio>
#include <cstdlib>

namespace bw::fuzz {

QString textFromBytes(const uint8_t* data, size_t size)
{
    // The division drops an odd last byte: 0xFF plus five bytes gives two units.
    if (size > 0 && data[0] == 0xFF)
        return QString(reinterpret_cast<const QChar*>(data + 1), static_cast<qsizetype>((size - 1) / 2));
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace bw::fuzz
