#pragma once

#include <QAbstractButton>

class QPainter;

namespace bw {

// A plain control of the Format popover: no bezel, a rounded background in the primary colour that
// shows while the pointer is over it, and whatever the control draws on top.
class FormatControl : public QAbstractButton {
    Q_OBJECT

public:
    explicit FormatControl(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

    // A rounded background in the colour at the opacity; nothing at opacity 0.
    static void paintBackground(QPainter& painter, const QRectF& rect, QColor colour, qreal opacity, qreal radius);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The foreground colour of the popover.
    QColor primary() const;
    // A symbol of FormatSymbols, size points square, centred on the point.
    void paintSymbol(QPainter& painter, const QString& symbol, int size, QPointF centre) const;

private:
    bool m_hovered = false;
};

} // namespace bw
