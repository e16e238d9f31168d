/*
 * Opens the outline through two routes that meet in open(): a click, or a single-shot timer that
 * runs while the pointer rests on the button. Entering starts the timer and leaving stops it, both
 * by way of setHovering(), which also switches the painted look between a faint icon and a
 * full-strength one on a capsule.
 */
#include "app/window/OutlineButton.h"

#include "app/toolbar/ToolbarIcons.h"
#include "app/window/GlassCapsule.h"
#include "editor/coordinator/EditorCommandHost.h"
#include "editor/coordinator/EditorController.h"
#include "editor/outline/OutlineMenu.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPainter>

namespace bw {

namespace {

constexpr int diameter = OutlineMenu::buttonSize;
constexpr int faceSize = 16;
// The tertiary text style at rest, the primary one under the pointer.
constexpr qreal restingAlpha = 0.35;

} // namespace

OutlineButton::OutlineButton(EditorController& editor, QWidget* parent)
    : QAbstractButton(parent)
    , m_editor(editor)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Outline"));
    setAccessibleName(tr("Outline"));
    m_opening.setSingleShot(true);
    m_opening.setInterval(hoverOpenMilliseconds);
    connect(&m_opening, &QTimer::timeout, this, &OutlineButton::open);
    connect(this, &QAbstractButton::clicked, this, &OutlineButton::open);
}

QSize OutlineButton::sizeHint() const
{
    return {diameter, diameter};
}

void OutlineButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
    // The outline closing under a pointer that still rests here enters the button again: opening
    // it once more would take the keys the writer types next.
    if (event->globalPosition().toPoint() != m_openedAt)
        m_opening.start();
}

void OutlineButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void OutlineButton::setHovering(bool hovering)
{
    // Stopped before the early return, so a pending opening is cancelled even when the hover state
    // stays the same.
    m_opening.stop();
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    update();
}

void OutlineButton::open()
{
    m_opening.stop();
    // Recorded before the outline shows, so that an enter event arriving from then on is compared
    // with this position.
    m_openedAt = QCursor::pos();
    if (EditorCommandHost* host = m_editor.host())
        host->showOutline();
    setHovering(false);
}

bool OutlineButton::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    // Only the inscribed circle takes clicks. Squared distances avoid a root: were the diameter
    // 30, the limit would be 225, and a corner at offset (15, 15) gives 450, a miss.
    return offset.x() * offset.x() + offset.y() * offset.y() <= diameter * diameter / 4.0;
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hovering)
        GlassCapsule::paint(painter, rect(), palette());
    QColor tint = palette().color(QPalette::WindowText);
    if (!m_hovering)
        tint.setAlphaF(restingAlpha);
    const QRect place((width() - faceSize) / 2, (height() - faceSize) / 2, faceSize, faceSize);
    face(tint).paint(&painter, place);
}

const QIcon& OutlineButton::face(const QColor& tint)
{
    // The null check covers the first paint. Hovering changes the tint's alpha, so the icon is
    // also remade when the pointer comes or goes.
    if (m_face.isNull() || tint != m_faceTint) {
        m_face = ToolbarIcons::icon(QStringLiteral("outline"), QString(), tint);
        m_faceTint = tint;
    }
    return m_face;
}

} // namespace bw
