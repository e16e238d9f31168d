#pragma once

#include "analytics/UsageFeature.h"

#include <QColor>
#include <QPointer>
#include <QToolBar>
#include <QUrl>

#include <vector>

class QToolButton;

namespace bw {

class EditorSettingToggle;
class EditorController;
class OfflineToggle;
class ShareMenu;
class TextFormatPopover;
class TimerPopover;
class UsageData;
class WritingTimer;

// The document window's toolbar: the display and writing-assistance switches, sharing and find.
// It keeps no state: the window pushes what the items show and hears the presses. Its background
// is the window's title band: clear over the page, a translucent band while the pointer is over
// it, the page colour in full screen.
class EditorToolbar final : public QToolBar {
    Q_OBJECT
    Q_PROPERTY(qreal bandOpacity READ bandOpacity WRITE setBandOpacity)

public:
    struct State {
        // Absent while the document is untitled.
        QUrl fileURL;
        // A writing sprint withdraws the toolbar.
        bool isSprinting = false;
        bool writingHelp = false;
        bool typewriterScrolling = false;
        bool focusHighlighting = false;
        bool showsMarkdown = false;
    };

    // Without an offline toggle the Offline item is left out, without a timer the Timer item.
    EditorToolbar(EditorController& editor, UsageData& usage, OfflineToggle* offline = nullptr,
        WritingTimer* timer = nullptr, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    qreal bandOpacity() const { return m_bandOpacity; }
    void setBandOpacity(qreal opacity);
    // The colour the whole strip is painted in, or none.
    void setPageFill(const QColor& color);
    QColor pageFill() const { return m_pageFill; }

    ShareMenu& shareMenu() const { return *m_shareMenu; }
    // The editor's text view, where the text-format popover hands typed keys.
    void setTextView(QWidget* textView) { m_textView = textView; }
    bool showsTextFormat() const;
    TextFormatPopover* textFormatPopover() const { return m_textFormatPopover; }
    bool showsTimer() const;
    TimerPopover* timerPopover() const { return m_timerPopover; }

signals:
    void writingHelpPressed();
    void typewriterScrollingPressed(bool on);
    void focusHighlightingPressed(bool on);
    void showsMarkdownPressed(bool on);
    void writingSprintPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Icon {
        QToolButton* button;
        QString name;
        QString themeName;
    };

    EditorSettingToggle* addToggle(const QString& title, const QString& icon, const QString& whileOn,
        const QString& whileOff, UsageFeature usage);
    void placeIcon(QToolButton* button, const QString& name, const QString& themeName);
    void addTextFormat();
    void toggleTextFormat();
    void closePopovers();
    void addTimer();
    void toggleTimer();
    void addOffline();
    void updateOffline();
    void addWritingSprint();
    void addFind();
    void addShare();
    void updateItems();
    void find();

    EditorController& m_editor;
    UsageData& m_usage;
    State m_state;
    qreal m_bandOpacity = 0;
    QColor m_pageFill;

    EditorSettingToggle* m_writingHelp = nullptr;
    EditorSettingToggle* m_typewriter = nullptr;
    EditorSettingToggle* m_focus = nullptr;
    EditorSettingToggle* m_markdown = nullptr;
    QToolButton* m_textFormat = nullptr;
    TextFormatPopover* m_textFormatPopover = nullptr;
    QPointer<QWidget> m_textView;
    WritingTimer* m_timer;
    QToolButton* m_timerButton = nullptr;
    TimerPopover* m_timerPopover = nullptr;
    OfflineToggle* m_offlineToggle;
    QToolButton* m_offline = nullptr;
    QToolButton* m_writingSprint = nullptr;
    QToolButton* m_share = nullptr;
    ShareMenu* m_shareMenu = nullptr;
    QToolButton* m_find = nullptr;
    std::vector<Icon> m_icons;
};

} // namespace bw
