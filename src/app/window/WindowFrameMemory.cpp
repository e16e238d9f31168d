#include "app/window/WindowFrameMemory.h"

#include "platform/UserDefaults.h"

#include <QEvent>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

const QRect fallbackArea(0, 0, 1440, 900);

std::optional<double> finiteNumber(const QString& piece)
{
    bool ok = false;
    const double value = piece.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QRect> WindowFrameMemory::rememberedFrame(const QString& stored)
{
    QList<double> numbers;
    for (const QString& piece : stored.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A piece that is no number is left out, as it always was; "nan" and "inf" are no numbers.
        if (const auto number = finiteNumber(piece))
            numbers.append(*number);
    }
    if (numbers.size() < 4 || numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    const auto whole = [](double value) { return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9))); };
    return QRect(whole(numbers[0]), whole(numbers[1]), std::max(1, whole(numbers[2])), std::max(1, whole(numbers[3])));
}

QRect WindowFrameMemory::startingFrame(const std::optional<QRect>& remembered, const QRect& area)
{
    if (remembered)
        return *remembered;
    QRect frame(QPoint(), defaultSize);
    frame.moveTopLeft(QPoint(area.x() + (area.width() - defaultSize.width()) / 2,
        area.y() + (area.height() - defaultSize.height()) / 2));
    return frame;
}

QPoint WindowFrameMemory::cascaded(QPoint origin, const QList<QRect>& windows)
{
    for (qsizetype i = 0; i < windows.size();) {
        if (windows[i].topLeft() == origin) {
            origin += QPoint(cascadeStep, cascadeStep);
            i = 0;
        } else {
            ++i;
        }
    }
    return origin;
}

QRect WindowFrameMemory::fitted(const QRect& r, const QRect& area, QSize decoration)
{
    const int width = std::max(1, std::min(r.width() + decoration.width(), area.width()) - decoration.width());
    const int height = std::max(1, std::min(r.height() + decoration.height(), area.height()) - decoration.height());
    const int x = std::max(area.x(), std::min(area.x() + area.width() - width - decoration.width(), r.x()));
    const int y = std::max(area.y(), std::min(area.y() + area.height() - height - decoration.height(), r.y()));
    return QRect(x, y, width, height);
}

QRect WindowFrameMemory::nextPlacement(
    const std::optional<QRect>& remembered, const QList<QRect>& windows, const QRect& area, QSize decoration)
{
    // Windows are compared where they fit: one the writer left partly off the screen stands where
    // a new window fitted from its frame would come, a few points away.
    QList<QRect> standing;
    for (const QRect& window : windows)
        standing << fitted(window, area, decoration);
    const auto onAWindow = [&standing](QPoint origin) {
        return std::any_of(
            standing.begin(), standing.end(), [origin](const QRect& w) { return w.topLeft() == origin; });
    };
    QRect frame = fitted(startingFrame(remembered, area), area, decoration);
    // A tall window fitted back up the screen goes on cascading beside the others from where it
    // fits, not into the corner.
    for (qsizetype step = 0; step <= standing.size(); ++step) {
        frame.moveTopLeft(cascaded(frame.topLeft(), standing));
        frame = fitted(frame, area, decoration);
        if (!onAWindow(frame.topLeft()))
            return frame;
    }
    // The cascade found no free spot on the screen.
    frame.moveTopLeft(cascaded(area.topLeft(), standing));
    return fitted(frame, area, decoration);
}

std::optional<QRect> WindowFrameMemory::restoredFrame(const QRect& window, const std::optional<QRect>& remembered,
    const QList<QRect>& others, const QRect& area, QSize decoration)
{
    const QRect target = nextPlacement(remembered, others, area, decoration);
    const bool sizeFits = window.size() == target.size();
    const bool inside = fitted(window, area, decoration) == window;
    const bool stacked = std::any_of(
        others.begin(), others.end(), [&](const QRect& other) { return other.topLeft() == window.topLeft(); });
    if (sizeFits && inside && !stacked)
        return std::nullopt;
    return target;
}

QRect WindowFrameMemory::visibleArea()
{
    const QWidget* active = QApplication::activeWindow();
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : fallbackArea;
}

QRect WindowFrameMemory::frameOf(const QWidget& window)
{
    return QRect(window.pos(), window.size());
}

QSize WindowFrameMemory::decorationOf(const QWidget& window)
{
    return (window.frameGeometry().size() - window.size()).expandedTo(QSize(0, 0));
}

bool WindowFrameMemory::isFreelyPlaced(const QWidget& window)
{
    return !window.isFullScreen() && !window.isMinimized() && !window.isMaximized();
}

bool WindowFrameMemory::positionsWork()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

QList<QRect> visibleFrames(const QList<QWidget*>& windows, const QWidget* leaving)
{
    QList<QRect> frames;
    for (const QWidget* window : windows) {
        if (window && window != leaving && window->isVisible())
            frames.append(WindowFrameMemory::frameOf(*window));
    }
    return frames;
}

std::optional<QRect> storedFrame(const UserDefaults& defaults)
{
    return WindowFrameMemory::rememberedFrame(defaults.stringForKey(WindowFrameMemory::key).value_or(QString()));
}

} // namespace

QRect WindowFrameMemory::nextPlacement(const UserDefaults& defaults, const QList<QWidget*>& windows)
{
    const QList<QRect> frames = positionsWork() ? visibleFrames(windows, nullptr) : QList<QRect>();
    // A window not shown yet has no decoration; its siblings show what it will get.
    QSize decoration(0, 0);
    for (const QWidget* window : windows)
        if (window && window->isVisible())
            decoration = decoration.expandedTo(decorationOf(*window));
    return nextPlacement(storedFrame(defaults), frames, visibleArea(), decoration);
}

WindowFrameMemory::WindowFrameMemory(
    QWidget& window, UserDefaults& defaults, std::function<QList<QWidget*>()> windows)
    : QObject(&window)
    , m_window(&window)
    , m_defaults(defaults)
    , m_windows(std::move(windows))
{
    QTimer::singleShot(0, this, [this] {
        restore();
        // The first frame is remembered as placed, so a window never moved still leaves one to the
        // next session; a window placed beside others (a step down the cascade) stores only
        // when the writer moves or resizes it, or each session would open a step further down.
        if (!storedFrame(m_defaults))
            store();
        m_observing = true;
        m_window->installEventFilter(this);
    });
}

void WindowFrameMemory::restore()
{
    if (!m_window)
        return;
    const QList<QRect> others = positionsWork() ? visibleFrames(m_windows(), m_window) : QList<QRect>();
    const auto remembered = storedFrame(m_defaults);
    const QRect area = visibleArea();
    const QSize decoration = decorationOf(*m_window);
    const auto frame = restoredFrame(frameOf(*m_window), remembered, others, area, decoration);
    m_awaitingDecoration = decoration.isNull();
    if (frame)
        place(*frame);
    const QRect alone = nextPlacement(remembered, {}, area, decoration);
    if (!others.isEmpty() && frameOf(*m_window).topLeft() != alone.topLeft())
        m_cascadedFrame = frameOf(*m_window);
}

void WindowFrameMemory::place(const QRect& frame)
{
    m_window->resize(frame.size());
    if (positionsWork())
        m_window->move(frame.topLeft());
}

void WindowFrameMemory::fitToArrivingDecoration()
{
    if (!m_awaitingDecoration)
        return;
    // Full screen and back, the window manager puts the frame back itself.
    if (!isFreelyPlaced(*m_window)) {
        m_awaitingDecoration = false;
        return;
    }
    const QSize decoration = decorationOf(*m_window);
    if (decoration.isNull())
        return;
    m_awaitingDecoration = false;
    const QRect frame = frameOf(*m_window);
    const QRect fit = fitted(frame, visibleArea(), decoration);
    if (m_cascadedFrame)
        m_cascadedFrame = fit;
    if (fit != frame)
        place(fit);
}

bool WindowFrameMemory::isPlacementArriving(const QEvent& event) const
{
    // The window manager's answer to the placement comes with its title bar and borders.
    if (m_awaitingDecoration && !decorationOf(*m_window).isNull())
        return true;
    if (event.type() == QEvent::Move)
        return m_window->pos() == m_cascadedFrame->topLeft();
    return m_window->size() == m_cascadedFrame->size();
}

bool WindowFrameMemory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_observing && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (m_cascadedFrame && isFreelyPlaced(*m_window) && !isPlacementArriving(*event))
            m_cascadedFrame.reset();
        // The window manager's title bar and borders arrive after the window was first fitted: a
        // frame that filled the screen without them would reach past its bottom edge.
        fitToArrivingDecoration();
        if (!m_cascadedFrame)
            store();
    }
    return QObject::eventFilter(watched, event);
}

void WindowFrameMemory::store()
{
    if (!m_window || !isFreelyPlaced(*m_window))
        return;
    QPoint position = m_window->pos();
    if (!positionsWork()) {
        // pos() reads 0,0 there: keep whatever position an X11 session stored.
        const auto stored = storedFrame(m_defaults);
        position = stored ? stored->topLeft() : QPoint();
    }
    const QSize size = m_window->size();
    m_defaults.setString(QStringLiteral("%1 %2 %3 %4").arg(position.x()).arg(position.y()).arg(size.width()).arg(size.height()),
        key);
}

} // namespace bw
