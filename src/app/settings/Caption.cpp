/*
 * Shows its text literally, markup included, at 0.85 of the label's font size: 10 points become
 * 8.5.
 */
#include "app/settings/Caption.h"

namespace bw {

Caption::Caption(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    setForegroundRole(QPalette::PlaceholderText);
}

} // namespace bw
