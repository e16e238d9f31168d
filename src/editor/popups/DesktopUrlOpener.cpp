/*
 * Passes the URL to Qt's desktop services, which pick the application.
 */
#include "editor/popups/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace bw {

void DesktopUrlOpener::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace bw
