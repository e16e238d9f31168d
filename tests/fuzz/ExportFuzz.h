#pragma once

#include "export/ExportStores.h"
#include "export/XmlCharacters.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include "FuzzText.h"

#include <QString>

#include <algorithm>

namespace bw::fuzz {

// The stores an export reads, made once per process: nothing the fuzzed texts name exists.
inline ExportStores& exportStores()
{
    static StylingStores styling;
    static LibavVideoStill videos;
    static ExportStores stores{styling.pictures, styling.media, styling.math, videos};
    return stores;
}

inline void failOnForbiddenCharacters(const QString& output, const char* what)
{
    if (std::any_of(output.begin(), output.end(), [](QChar c) { return XmlCharacters::isForbidden(c.unicode()); }))
        fail(what);
}

} // namespace bw::fuzz
