#pragma once

#include <QLoggingCategory>

// Every category lives under the application's identifier, one per area.
#define BW_LOGGING_CATEGORY(name, area) Q_LOGGING_CATEGORY(name, "com.osterlaine.brellonwick." area)

namespace bw {

Q_DECLARE_LOGGING_CATEGORY(logSettings)
Q_DECLARE_LOGGING_CATEGORY(logDocument)
Q_DECLARE_LOGGING_CATEGORY(logRendering)
Q_DECLARE_LOGGING_CATEGORY(logUsage)
Q_DECLARE_LOGGING_CATEGORY(logOffline)
Q_DECLARE_LOGGING_CATEGORY(logOfflineHelper)
Q_DECLARE_LOGGING_CATEGORY(logSpelling)

} // namespace bw
