#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QWidget;

namespace bw {

class UserDefaults;

// The one remembered frame of document windows: every move or resize of a document window but its
// placement beside others stores it, and every new document window opens at it, moved down and to
// the right past windows already standing there and fitted into the visible area. A frame is the
// window's frame position (pos()) with the size of its content, in Qt's global coordinates (origin
// top left, y growing down).
//
// On Wayland a client can neither place its windows nor learn where they are, so there only the
// size is restored and no position is stored or cascaded.
class WindowFrameMemory : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("NSWindow Frame BrellonwickDocumentWindow");
    static constexpr int cascadeStep = 24;
    static inline const QSize defaultSize{900, 820};

    // The frame in a stored "x y w h …" string: at least four finite numbers, the width and
    // height above 0.
    static std::optional<QRect> rememberedFrame(const QString& stored);
    // The remembered frame, else the default size centred in the area.
    static QRect startingFrame(const std::optional<QRect>& remembered, const QRect& area);
    // The origin moved 24 right and 24 down while one of the windows stands exactly there.
    static QPoint cascaded(QPoint origin, const QList<QRect>& windows);
    // The rectangle shrunk to the area and moved inside it; one already inside is unchanged. The
    // decoration is what the window manager draws beyond the content below and right of the frame
    // position: the title bar and borders count as part of the window.
    static QRect fitted(const QRect& r, const QRect& area, QSize decoration = QSize(0, 0));
    // Where a new window goes among the windows already open. A cascade that would leave the area
    // starts again at its top-left corner.
    static QRect nextPlacement(const std::optional<QRect>& remembered, const QList<QRect>& windows, const QRect& area,
        QSize decoration = QSize(0, 0));
    // Where an opened window should go, or nothing when it is already at the fitted size and no
    // other window stands on its top-left corner.
    static std::optional<QRect> restoredFrame(const QRect& window, const std::optional<QRect>& remembered,
        const QList<QRect>& others, const QRect& area, QSize decoration = QSize(0, 0));
    // The available geometry of the active window's screen, else of the primary screen.
    static QRect visibleArea();

    // The placement of the next document window from the stored frame and the visible windows.
    static QRect nextPlacement(const UserDefaults& defaults, const QList<QWidget*>& windows);
    static QRect frameOf(const QWidget& window);
    // How much larger than its content the window manager makes the window.
    static QSize decorationOf(const QWidget& window);

    // Keeps the window's frame: corrects it on the next event-loop turn, then stores it on every
    // move and resize but those that place a window beside others. Owned by the window; `windows`
    // lists the other document windows.
    WindowFrameMemory(QWidget& window, UserDefaults& defaults, std::function<QList<QWidget*>()> windows);

    static bool positionsWork();

    // Whether the frame has been corrected and moves and resizes are stored from now on.
    bool isObserving() const { return m_observing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isFreelyPlaced(const QWidget& window);
    void restore();
    void place(const QRect& frame);
    void fitToArrivingDecoration();
    // Whether a move or resize of a window placed beside others is its placement arriving (the
    // window manager's answer, or the fit to its decoration) rather than the writer's.
    bool isPlacementArriving(const QEvent& event) const;
    void store();

    QPointer<QWidget> m_window;
    UserDefaults& m_defaults;
    std::function<QList<QWidget*>()> m_windows;
    bool m_observing = false;
    // Placed before the window manager's decoration was known: fitted again once it is.
    bool m_awaitingDecoration = false;
    // Where a window placed beside others stands until the writer moves or resizes it: only then
    // is its frame stored, or each session would open a step further down the cascade.
    std::optional<QRect> m_cascadedFrame;
};

} // namespace bw
