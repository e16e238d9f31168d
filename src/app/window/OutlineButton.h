#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <optional>

namespace bw {

class EditorController;

// The round button in the page's top leading corner that opens the document's outline beside
// itself, when clicked or once the pointer has rested on it a moment.
class OutlineButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int hoverOpenMilliseconds = 200;

    explicit OutlineButton(EditorController& editor, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // Whether a resting pointer is about to open the outline.
    bool isAboutToOpen() const { return m_opening.isActive(); }
    // Tests shorten or stretch the rest that opens it.
    void setHoverDelay(std::chrono::milliseconds delay) { m_opening.setInterval(delay); }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void setHovering(bool hovering);
    // Made from its drawing when the tint changes, not at every paint: the drawing is parsed anew.
    const QIcon& face(const QColor& tint);
    void open();

    EditorController& m_editor;
    QTimer m_opening;
    // Where the pointer stood when the outline last opened.
    std::optional<QPoint> m_openedAt;
    bool m_hovering = false;
    QIcon m_face;
    QColor m_faceTint;
};

} // namespace bw
