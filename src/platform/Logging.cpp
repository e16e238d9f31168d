/*
 * Defines the logging categories that the header declares; a new area needs a line in both places.
 */
#include "Logging.h"

namespace bw {

BW_LOGGING_CATEGORY(logSettings, "settings")
BW_LOGGING_CATEGORY(logDocument, "document")
BW_LOGGING_CATEGORY(logRendering, "rendering")
BW_LOGGING_CATEGORY(logUsage, "usage")
BW_LOGGING_CATEGORY(logOffline, "offline")
BW_LOGGING_CATEGORY(logOfflineHelper, "offline-helper")
BW_LOGGING_CATEGORY(logSpelling, "spelling")

} // namespace bw
