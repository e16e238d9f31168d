#pragma once

#include <QUrl>

namespace bw {

// Hands an address to the desktop. The application uses the desktop's opener; tests note what
// would have been opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

} // namespace bw
