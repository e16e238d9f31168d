#pragma once

#include <QAbstractButton>

namespace bw {

// A round button for one of the timer's preset lengths: the minutes above "MIN" on a circle with a
// thin ring, filled faintly while the pointer is over it. The whole circle takes the clicks.
class PresetButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 48;

    explicit PresetButton(int minutes, QWidget* parent = nullptr);

    int minutes() const { return m_minutes; }
    bool isHovering() const { return m_isHovering; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    int m_minutes;
    bool m_isHovering = false;
};

} // namespace bw
