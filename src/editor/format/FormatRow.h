#pragma once

#include "editor/format/FormatControl.h"

#include <QFont>

#include <optional>

namespace bw {

// A row of the popover's lists: its title left-aligned in a 140-point frame with 6 points around,
// centred in the row's width, and a check mark 20 points left of the title while selected. Only
// the framed part reacts to the pointer.
class FormatRow : public FormatControl {
    Q_OBJECT

public:
    FormatRow(const QString& title, const QFont& font, const std::optional<QColor>& tint, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const std::optional<QColor>& tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QRectF frame() const;

    std::optional<QColor> m_tint;
    bool m_selected = false;
};

} // namespace bw
