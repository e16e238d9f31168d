#include "app/startup/AppLogging.h"

namespace bw {

BW_LOGGING_CATEGORY(logApp, "app")

} // namespace bw
