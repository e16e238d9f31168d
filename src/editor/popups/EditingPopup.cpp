/*
 * Prepares, sizes and places the editing popups, with setUp called while a popup is built and show
 * once its rows are filled.
 */
#include "editor/popups/EditingPopup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace bw::EditingPopup {

QVBoxLayout* setUp(QWidget& popup, int width, int rowSpacing)
{
    // Closing destroys the popup, so whoever keeps a pointer to it needs one that clears itself.
    popup.setAttribute(Qt::WA_DeleteOnClose);
    popup.setFixedWidth(width);
    auto* rows = new QVBoxLayout(&popup);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(rowSpacing);
    return rows;
}

QPoint topLeft(const QRect& anchor, QSize popup, const QRect& screen)
{
    int x = anchor.center().x() - popup.width() / 2;
    int y = anchor.bottom() + 1;
    if (screen.isValid()) {
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen; its left edge then wins.
        x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width()));
        // No room below: above the text instead.
        if (y + popup.height() > screen.bottom() + 1 && anchor.top() - popup.height() >= screen.top())
            y = anchor.top() - popup.height();
    }
    return {x, y};
}

void show(QWidget& popup, const QRect& anchor)
{
    // The size must be final first, since topLeft centres and flips by it.
    popup.adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    popup.move(topLeft(anchor, popup.size(), screen ? screen->availableGeometry() : QRect()));
    popup.show();
}

} // namespace bw::EditingPopup
