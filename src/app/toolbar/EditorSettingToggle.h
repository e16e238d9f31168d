#pragma once

#include "analytics/UsageFeature.h"

#include <QToolButton>

namespace bw {

class UsageData;

// A toolbar switch: each press flips it and counts its feature, on and off alike; while on it sits
// in a soft capsule. Its two help texts say what a press will do.
class EditorSettingToggle final : public QToolButton {
    Q_OBJECT

public:
    struct HelpTexts {
        QString whileOn;
        QString whileOff;
    };

    EditorSettingToggle(const QString& title, const QIcon& icon, const HelpTexts& help, UsageFeature usage,
        UsageData& usageData, QWidget* parent = nullptr);

    // Shows the value without counting or announcing a press.
    void setOn(bool on);

signals:
    // Only on the writer's press.
    void pressed(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHelp();

    HelpTexts m_help;
};

} // namespace bw
