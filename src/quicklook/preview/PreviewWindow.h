#pragma once

#include "platform/SteadyClock.h"
#include "styling/theme/MarkdownTheme.h"

#include <QScrollArea>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace bw {

class RenderedDocument;
class UserDefaults;

// The read-only preview of a Markdown file, Fountain screenplay or TextBundle: the whole document
// styled as the application styles it, in a scroll area whose background is the page colour.
// The file is styled once; a new width only lays it out again (restyling just what is fitted to
// the column), and the resizes of one event-loop turn give one layout. Each layout does what is on
// screen at once and the rest in short slices while the window is idle, keeping the text at the
// top of the view in place.
class PreviewWindow : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int preferredWidth = 820;
    static constexpr int preferredHeight = 1000;
    // Narrower viewports (a window being made) are not laid out for.
    static constexpr qreal minimumWidth = 100;
    // The time one idle slice of layout takes at most, about.
    static constexpr double sliceMilliseconds = 10;

    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Light or dark regardless of the desktop; none follows it.
    void setDarkAppearance(std::optional<bool> dark);

    // Reads the file (only its first headBytes when given) and renders it at the larger of the
    // viewport's width and the preferred one; false with a message for the user when it cannot be
    // read.
    bool prepare(const QString& path, QString& error, std::optional<qint64> headBytes = std::nullopt);

    // Lays the document out at that width (the previewer's PNG mode sets its own).
    void render(qreal width);

    const RenderedDocument* rendering() const { return m_rendering.get(); }
    qreal renderedWidth() const { return m_renderedWidth; }
    // The resizes of a turn of the event loop are followed at its end; true until then.
    bool isWaitingForWidth() const { return m_layoutTimer.isActive(); }
    // The clock idle slices of layout measure their time on; the steady clock unless a test gives
    // its own.
    void setSliceClock(SteadyClock clock);
    QSize sizeHint() const override { return {preferredWidth, preferredHeight}; }

    // The tallest picture image() makes: a picture of a long document is of its first pages, so
    // that its memory follows the picture and not the document.
    static constexpr int pictureHeightLimit = 16000;

    // The head of a file a picture starts from; a longer one is read while the picture falls short.
    static constexpr qint64 pictureHeadBytes = 128 * 1024;

    // The rendering from its top as an image, one pixel a point, at most maxHeight pixels tall;
    // only what the picture shows is laid out.
    QImage image(int maxHeight = pictureHeightLimit) const;
    // The file's top as an image at the width, at most maxHeight pixels tall, styled from no more
    // of the file than the picture shows; a null image with a message when it cannot be read.
    QImage picture(const QString& path, qreal width, QString& error, int maxHeight = pictureHeightLimit);

signals:
    // After every rendering or new layout, with its width.
    void rendered(qreal width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isDark() const;
    MarkdownTheme currentTheme() const;
    void followViewportWidth();
    void layOutMore();
    QRectF visibleRect() const;
    // Scrolls so that the character that was at the top of the view is there again.
    void keepAnchorInView();

    QString m_path;
    QString m_text;
    bool m_readHeadOnly = false;
    std::unique_ptr<UserDefaults> m_settings;
    std::unique_ptr<RenderedDocument> m_rendering;
    std::optional<bool> m_dark;
    qreal m_renderedWidth = 0;
    QTimer m_layoutTimer;
    QTimer m_sliceTimer;
    SteadyClock m_sliceClock = systemSteadyClock();
    // The character at the top of the view when the width changed, kept there while slices lay
    // out what is above it, until the reader scrolls.
    std::optional<qsizetype> m_anchor;
    int m_anchoredScroll = 0;
};

} // namespace bw
