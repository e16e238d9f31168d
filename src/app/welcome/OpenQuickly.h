#pragma once

#include <QObject>
#include <QPointer>

namespace bw {

class DocumentWindows;
class OpenQuicklyPanel;
class UsageData;

// Ctrl+O: the Open Quickly panel over the recent documents other than the active one, or the
// open dialog when there are none or the panel already shows.
class OpenQuickly : public QObject {
    Q_OBJECT

public:
    OpenQuickly(DocumentWindows& windows, UsageData& usage, QObject* parent = nullptr);
    ~OpenQuickly() override;

    void show();
    // The last panel made, while it exists.
    OpenQuicklyPanel* panel() const { return m_panel; }

private:
    DocumentWindows& m_windows;
    UsageData& m_usage;
    QPointer<OpenQuicklyPanel> m_panel;
};

} // namespace bw
