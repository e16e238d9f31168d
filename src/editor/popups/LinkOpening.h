#pragma once

#include <QUrl>

namespace bw {

// How far a link taken from a document may be trusted with the desktop. Documents come from
// anyone, and the desktop's opener runs a desktop entry or an executable behind a file URL.
namespace LinkOpening {

enum class Way {
    // Web and mail addresses.
    open,
    // Anything else the writer confirms first, seeing the address.
    ask,
    // A file URL naming a desktop entry or an executable file.
    refuse,
    // No absolute URL.
    ignore,
};

Way way(const QUrl& url);

} // namespace LinkOpening
} // namespace bw
