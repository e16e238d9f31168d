#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QGraphicsOpacityEffect;
class QMainWindow;
class QPropertyAnimation;
class QWidget;
class QWindow;

namespace bw {

class EditorToolbar;

// Lets the window's chrome step aside while the writer types. The window manager draws the title
// bar itself, so what fades here is our toolbar with the band behind it, and the controls over the
// page: out over 0.35 s when the writer types in the editor (with fading on), back on any mouse
// move in the window. During a sprint that withdraws the toolbar they stay hidden. The band shows
// only while the pointer is over the toolbar and the toolbar is shown; in full screen the strip is
// painted in the page colour. It also posts the writing-started notice for every typing key press.
class TitlebarStyler final : public QObject {
    Q_OBJECT

public:
    static constexpr int fadeMilliseconds = 350;

    explicit TitlebarStyler(QObject* parent = nullptr);

    // Binds the styler to its window, its toolbar and the controls laid over the page; again with
    // the same window does nothing.
    void attach(QMainWindow* window, EditorToolbar* toolbar, const QList<QWidget*>& overlays);

    bool isHidden() const { return m_isHidden; }
    bool isPointerOverTitlebar() const { return m_isPointerOverTitlebar; }
    void setPageColor(const QColor& color);
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);
    void setSprintLocked(bool locked);

    // The writer typed in this window's editor.
    void handleTyping();

    // Tests make the fades instant or too slow to end while they look.
    void setFadeDuration(std::chrono::milliseconds duration);

signals:
    void hiddenChanged(bool hidden);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fader {
        QPointer<QWidget> widget;
        QGraphicsOpacityEffect* effect = nullptr;
        QPropertyAnimation* animation = nullptr;
    };

    void postWritingStarted() const;
    void handleMouseMoved(QWindow* window, QPointF position);
    void updatePointerOverTitlebar(QPointF position);
    void updateHoverGlass();
    void setHidden(bool hidden);
    void matchTitlebarToPage();
    Fader makeFader(QWidget* widget);

    QPointer<QMainWindow> m_window;
    QPointer<EditorToolbar> m_toolbar;
    QList<Fader> m_faders;
    QPropertyAnimation* m_bandAnimation = nullptr;
    int m_fadeMilliseconds = fadeMilliseconds;
    bool m_isHidden = false;
    bool m_isPointerOverTitlebar = false;
    bool m_wantsFullScreen = false;
    QColor m_pageColor;
    bool m_isEnabled = true;
    bool m_isSprintLocked = false;
};

} // namespace bw
