/*
 * Draws a sunken horizontal rule using QFrame's own shape and shadow.
 */
#include "app/settings/Divider.h"

namespace bw {

Divider::Divider(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

} // namespace bw
