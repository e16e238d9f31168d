/*
 * Shows the current highlight colour as a dot and opens a menu of colours to choose from. A choice
 * goes to the editor, and follow() then reads the colour back, moves the tick and repaints the
 * dot, so both show the editor's state rather than the last click. The editor's highlight and pen
 * colour signals lead to the same method. current() is the one source for tick and dot.
 */
#include "editor/format/HighlightColourMenu.h"

#include "editor/coordinator/EditorController.h"
#include "editor/format/FormatControl.h"

#include <QActionGroup>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>

namespace bw {

using MarkdownExtensions::HighlightColour;

namespace {

// Sets the order of the menu's entries; a colour missing here could not be picked or ticked.
constexpr HighlightColour menuOrder[]{HighlightColour::yellow, HighlightColour::orange, HighlightColour::red,
    HighlightColour::purple, HighlightColour::blue, HighlightColour::green};

} // namespace

HighlightColourMenu::HighlightColourMenu(EditorController* editor, QWidget* parent)
    : QToolButton(parent)
    , m_editor(editor)
{
    setFixedSize(22, 32);
    setToolTip(QStringLiteral("Highlight Colour"));
    setAccessibleName(QStringLiteral("Highlight Colour"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);

    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with the button.
    auto* menu = new QMenu(QStringLiteral("Highlight Colour"), this);
    m_entries = new QActionGroup(menu);
    m_entries->setExclusive(true);
    for (const HighlightColour c : menuOrder) {
        QAction* entry = menu->addAction(QIcon(swatch(c, devicePixelRatioF())), name(c));
        entry->setCheckable(true);
        // The colour is stored as an int so that follow() can find the entry to tick.
        entry->setData(int(c));
        m_entries->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, c] {
            if (m_editor)
                m_editor->setHighlightColour(c);
            // The exclusive group has already ticked the clicked entry. This moves the tick to the
            // colour the editor really has, or to yellow without an editor.
            follow();
        });
    }
    setMenu(menu);
    if (editor) {
        connect(editor, &EditorController::highlightColourChanged, this, &HighlightColourMenu::follow);
        connect(editor, &EditorController::penColourChanged, this, &HighlightColourMenu::follow);
    }
    follow();
}

HighlightColour HighlightColourMenu::current() const
{
    if (!m_editor)
        return HighlightColour::yellow;
    // The highlight colour reported by the editor wins; where it reports none, the pen colour is
    // shown.
    return m_editor->highlightColour().value_or(m_editor->penColour());
}

void HighlightColourMenu::follow()
{
    const HighlightColour marked = current();
    // setChecked() does not emit triggered, so moving the tick does not set the editor's colour
    // again.
    for (QAction* entry : m_entries->actions())
        entry->setChecked(entry->data().toInt() == int(marked));
    update();
}

QColor HighlightColourMenu::colour(HighlightColour colour)
{
    switch (colour) {
    case HighlightColour::red:
        return QColor(0xE5, 0x48, 0x4D);
    case HighlightColour::orange:
        return QColor(0xF5, 0x9E, 0x2B);
    case HighlightColour::yellow:
        return QColor(0xF2, 0xC9, 0x4C);
    case HighlightColour::green:
        return QColor(0x30, 0xA4, 0x6C);
    case HighlightColour::blue:
        return QColor(0x3E, 0x7B, 0xFA);
    case HighlightColour::purple:
        return QColor(0x9B, 0x59, 0xD0);
    }
    // A value outside the cases gives an invalid QColor.
    return {};
}

QPixmap HighlightColourMenu::swatch(HighlightColour c, qreal devicePixelRatio)
{
    // At a ratio of 2 the picture has 24 by 24 pixels, yet the painter still works in 12 by 12
    // units, leaving a margin of 1 around the dot.
    QPixmap picture(QSize(12, 12) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before the dot is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(c));
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return picture;
}

// Used as the entry's text in the menu.
QString HighlightColourMenu::name(HighlightColour colour)
{
    switch (colour) {
    case HighlightColour::red:
        return QStringLiteral("Red");
    case HighlightColour::orange:
        return QStringLiteral("Orange");
    case HighlightColour::yellow:
        return QStringLiteral("Yellow");
    case HighlightColour::green:
        return QStringLiteral("Green");
    case HighlightColour::blue:
        return QStringLiteral("Blue");
    case HighlightColour::purple:
        return QStringLiteral("Purple");
    }
    return {};
}

void HighlightColourMenu::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void HighlightColourMenu::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

// Drawn whole here: no bezel and no pull-down arrow.
void HighlightColourMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    FormatControl::paintBackground(painter, rect(), palette().color(QPalette::WindowText), m_hovered ? 0.06 : 0, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(current()));
    // Taken from a QRectF because QRect's centre is rounded to whole numbers: for 22 by 32 this
    // gives (11, 16), where QRect would give (10, 15) and set the dot off centre.
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(centre, 5.5, 5.5);
}

} // namespace bw
