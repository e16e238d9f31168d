#pragma once

#include <QWidget>

namespace bw {

class OfflineController;
class OfflineDialogs;
class OfflineHelperRow;

// The Offline page's content: whether to ask before going offline, and the helper's row.
class OfflineSettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1String warnKey{"offlineWarn"};

    // Over the shared controller and dialogs.
    explicit OfflineSettingsSection(QWidget* parent = nullptr);
    OfflineSettingsSection(OfflineController& controller, OfflineDialogs& dialogs, QWidget* parent = nullptr);

    OfflineHelperRow& helperRow() const { return *m_row; }

private:
    OfflineHelperRow* m_row;
};

} // namespace bw
