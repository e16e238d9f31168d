/*
 * Declares the UrlOpener that opens URLs through the user's desktop.
 */
#pragma once

#include "editor/popups/UrlOpener.h"

namespace bw {

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

} // namespace bw
