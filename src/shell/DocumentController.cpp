/*
 * Holds the installed controller as a plain pointer; setShared() replaces it and deletes nothing.
 */
#include "shell/DocumentController.h"

namespace bw {

namespace {
DocumentController* installed = nullptr;
}

DocumentController* DocumentController::shared()
{
    return installed;
}

void DocumentController::setShared(DocumentController* controller)
{
    installed = controller;
}

} // namespace bw
