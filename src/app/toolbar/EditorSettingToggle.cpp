/*
 * A checkable tool button that keeps its tooltip in step with its state and paints its own
 * background while on. A click has already flipped the state when the clicked handler runs, so the
 * handler refreshes the help, counts the feature and then emits pressed. setOn changes the state
 * without a click and so bypasses the counting and the signal.
 */
#include "app/toolbar/EditorSettingToggle.h"

#include "analytics/UsageData.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace bw {

namespace {

// The capsule's fill: the button text colour at a faint alpha, as a quaternary fill is.
constexpr qreal kCapsuleAlpha = 0.12;
constexpr int kCapsuleInsetVertical = 4;
constexpr int kCapsuleInsetHorizontal = 2;

} // namespace

EditorSettingToggle::EditorSettingToggle(const QString& title, const QIcon& icon, const HelpTexts& help,
    UsageFeature usage, UsageData& usageData, QWidget* parent)
    : QToolButton(parent)
    , m_help(help)
{
    setCheckable(true);
    setAutoRaise(true);
    setText(title);
    setIcon(icon);
    setAccessibleName(title);
    updateHelp();
    // clicked, unlike toggled, is not emitted by setChecked. With toggled, setOn would count as a
    // press.
    connect(this, &QToolButton::clicked, this, [this, usage, &usageData](bool on) {
        updateHelp();
        usageData.count(usage);
        emit pressed(on);
    });
}

void EditorSettingToggle::setOn(bool on)
{
    setChecked(on);
    updateHelp();
}

void EditorSettingToggle::updateHelp()
{
    setToolTip(isChecked() ? m_help.whileOn : m_help.whileOff);
}

void EditorSettingToggle::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    if (isChecked()) {
        const QRectF capsule
            = QRectF(rect()).adjusted(kCapsuleInsetHorizontal, kCapsuleInsetVertical, -kCapsuleInsetHorizontal,
                -kCapsuleInsetVertical);
        QColor fill = palette().color(QPalette::ButtonText);
        fill.setAlphaF(kCapsuleAlpha);
        QPainterPath path;
        // Half the height as radius makes both ends half circles: a button 28 high gives a capsule
        // 20 high with radius 10.
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, fill);
    }
    // The button is drawn after the capsule, so the icon lies on top of it.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The capsule is the on look; the style's own checked frame would double it.
    option.state &= ~(QStyle::State_On | QStyle::State_Sunken);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace bw
