#pragma once

#include "shell/WindowToken.h"

#include <QString>
#include <QUrl>

namespace bw {

// Opens the document a clicked wiki link names, or offers to make it beside the current document.
// Works through the installed DocumentController and Alerts; main thread only.
namespace WikiLinkOpener {

// The document URL is empty for a document never saved; the window, when there is one, carries
// the alerts as sheets. Returns at once.
void open(const QString& name, const QUrl& document, WindowToken window);

} // namespace WikiLinkOpener
} // namespace bw
