/*
 * Declares the logging category that SingleInstance's warnings go through.
 */
#pragma once

#include "platform/Logging.h"

namespace bw {

Q_DECLARE_LOGGING_CATEGORY(logApp)

} // namespace bw
