/*
 * Builds the toolbar's items once, in the constructor, and afterwards only updates them. State
 * comes in through setState, which sets the switches silently and then lets updateItems decide
 * what is enabled; presses go out as signals, or act directly on the popovers, the offline toggle
 * and the editor's host. placeIcon records each drawing it places in m_icons, so that a palette
 * change can tint it again. The popovers are made on first use, and eventFilter watches them so
 * that a press on their own button closes them without opening them again.
 */
#include "app/toolbar/EditorToolbar.h"

#include "analytics/UsageData.h"
#include "app/export/ShareMenu.h"
#include "app/toolbar/EditorSettingToggle.h"
#include "app/toolbar/OfflineToggle.h"
#include "app/toolbar/TimerToolbarLabel.h"
#include "app/toolbar/ToolbarIcons.h"
#include "editor/coordinator/EditorCommandHost.h"
#include "editor/coordinator/EditorController.h"
#include "editor/format/TextFormatPopover.h"
#include "sessions/TimerPopover.h"
#include "sessions/WritingStarted.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace bw {

namespace {

// The hover band: the window colour shaded a little, with a hairline under it.
constexpr int kBandShade = 106;
constexpr qreal kBandAlpha = 0.85;
constexpr qreal kHairlineAlpha = 0.12;

// A popover hangs from the middle of its button's lower edge, moved in as far as the screen needs
// when the window stands near its edge.
void showUnder(QWidget& popover, const QWidget& button)
{
    // eventFilter may have left this attribute set when the popover last closed. Each showing
    // starts with replay allowed.
    popover.setAttribute(Qt::WA_NoMouseReplay, false);
    popover.adjustSize();
    const QPoint below = button.mapToGlobal(QPoint(button.width() / 2, button.height()));
    QPoint topLeft(below.x() - popover.width() / 2, below.y());
    if (const QScreen* screen = button.screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1. On a screen from x = 0 to 1919, a
        // popover 300 wide gets a left edge of at most 1620. If it is wider than the screen, the
        // outer max wins and its left edge stays visible.
        topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - popover.width())));
        topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - popover.height())));
    }
    popover.move(topLeft);
    popover.show();
}

} // namespace

EditorToolbar::EditorToolbar(
    EditorController& editor, UsageData& usage, OfflineToggle* offline, WritingTimer* timer, QWidget* parent)
    : QToolBar(parent)
    , m_editor(editor)
    , m_usage(usage)
    , m_timer(timer)
    , m_offlineToggle(offline)
{
    setObjectName(QStringLiteral("EditorToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // PreventContextMenu ends a right click here. NoContextMenu would pass it to the parent, and a
    // QMainWindow answers with a menu that can hide its toolbars.
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Items appear in the order in which these calls add them.
    addTextFormat();
    m_writingHelp = addToggle(tr("Writing Help"), QStringLiteral("writing-help"), tr("Turn off Writing Help"),
        tr("Turn on Writing Help"), UsageFeature::writingHelpToggle);
    m_typewriter = addToggle(tr("Typewriter Scrolling"), QStringLiteral("typewriter-scrolling"),
        tr("Turn off typewriter scrolling"), tr("Turn on typewriter scrolling"), UsageFeature::typewriterToggle);
    m_focus = addToggle(tr("Focus Highlighting"), QStringLiteral("focus-highlighting"),
        tr("Turn off focus highlighting"), tr("Turn on focus highlighting"), UsageFeature::focusToggle);
    m_markdown = addToggle(tr("Markdown"), QStringLiteral("markdown"), tr("Hide the Markdown"),
        tr("Show the Markdown"), UsageFeature::markdownToggle);
    // writingHelpPressed takes no argument, so the new value that pressed carries is dropped for
    // this switch; the other three pass it on.
    connect(m_writingHelp, &EditorSettingToggle::pressed, this, &EditorToolbar::writingHelpPressed);
    connect(m_typewriter, &EditorSettingToggle::pressed, this, &EditorToolbar::typewriterScrollingPressed);
    connect(m_focus, &EditorSettingToggle::pressed, this, &EditorToolbar::focusHighlightingPressed);
    connect(m_markdown, &EditorSettingToggle::pressed, this, &EditorToolbar::showsMarkdownPressed);

    addSeparator();
    // Without a timer or an offline toggle the matching button pointer stays null, which
    // updateItems checks before using it.
    if (m_timer)
        addTimer();
    if (m_offlineToggle)
        addOffline();
    addWritingSprint();
    // The empty expanding widget takes up the spare width and so pushes Share and Find to the far
    // end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    addShare();
    addFind();

    // The keys belong to the text: a click on an item or a window coming forward leaves them there.
    for (QWidget* item : findChildren<QWidget*>())
        item->setFocusPolicy(Qt::NoFocus);

    connect(&m_editor, &EditorController::isReadyChanged, this, &EditorToolbar::updateItems);
    // The writer started typing: the popovers step aside.
    connect(&WritingStarted::shared(), &WritingStarted::brellonwickWritingStarted, this, &EditorToolbar::closePopovers);
    // This has to come after all the items are added: updateItems uses most of the button pointers
    // without a null check.
    updateItems();
}

EditorSettingToggle* EditorToolbar::addToggle(const QString& title, const QString& icon, const QString& whileOn,
    const QString& whileOff, UsageFeature usage)
{
    // Made with an empty icon, because placeIcon sets the real one and records it for later
    // tinting.
    auto* toggle = new EditorSettingToggle(title, QIcon(), {whileOn, whileOff}, usage, m_usage, this);
    placeIcon(toggle, icon, QString());
    addWidget(toggle);
    return toggle;
}

void EditorToolbar::addTextFormat()
{
    m_textFormat = new QToolButton(this);
    m_textFormat->setAutoRaise(true);
    m_textFormat->setText(tr("Text Format"));
    m_textFormat->setAccessibleName(tr("Text Format"));
    m_textFormat->setToolTip(tr("Choose a style to apply to text"));
    placeIcon(m_textFormat, QStringLiteral("text-format"), QString());
    connect(m_textFormat, &QToolButton::clicked, this, &EditorToolbar::toggleTextFormat);
    addWidget(m_textFormat);
}

bool EditorToolbar::showsTextFormat() const
{
    return m_textFormatPopover && m_textFormatPopover->isVisible();
}

void EditorToolbar::toggleTextFormat()
{
    if (showsTextFormat()) {
        m_textFormatPopover->close();
        return;
    }
    // Only opening counts as a use; the closing press has returned above.
    m_usage.count(UsageFeature::textFormatPanel);
    if (!m_textFormatPopover) {
        // Made on the first opening and reused after that. The text view is handed over at this
        // point, so setTextView has to be called earlier.
        m_textFormatPopover = new TextFormatPopover(&m_editor, m_textView, this);
        m_textFormatPopover->installEventFilter(this);
    }
    showUnder(*m_textFormatPopover, *m_textFormat);
}

bool EditorToolbar::showsTimer() const
{
    return m_timerPopover && m_timerPopover->isVisible();
}

void EditorToolbar::addTimer()
{
    m_timerButton = new QToolButton(this);
    m_timerButton->setAutoRaise(true);
    // Parented to the button, whose icon it keeps.
    new TimerToolbarLabel(*m_timerButton, *m_timer);
    connect(m_timerButton, &QToolButton::clicked, this, &EditorToolbar::toggleTimer);
    addWidget(m_timerButton);
}

void EditorToolbar::toggleTimer()
{
    if (showsTimer()) {
        m_timerPopover->close();
        return;
    }
    if (!m_timerPopover) {
        m_timerPopover = new TimerPopover(*m_timer, m_textView, this);
        // A Qt::Popup window receives presses made outside it and closes on them. eventFilter
        // depends on seeing that press.
        m_timerPopover->setWindowFlags(Qt::Popup);
        m_timerPopover->installEventFilter(this);
    }
    showUnder(*m_timerPopover, *m_timerButton);
}

void EditorToolbar::closePopovers()
{
    if (showsTextFormat())
        m_textFormatPopover->close();
    if (showsTimer())
        m_timerPopover->close();
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The press outside that closes the popup is replayed to what lies under it; on the popup's
    // own button that would open it again.
    const auto keepPressFrom = [event](QWidget& popover, QWidget& button) {
        // The press is delivered to the popover, not to the button under the pointer, so its
        // global position is mapped into the button's coordinates.
        const QPoint at = button.mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // On a button 32 by 28, a press at (10, 5) sets the attribute, and the press only closes
        // the popover. One at (-4, 5) clears it, so the press still reaches the widget it landed
        // on.
        popover.setAttribute(Qt::WA_NoMouseReplay, button.rect().contains(at));
    };
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_textFormatPopover)
            keepPressFrom(*m_textFormatPopover, *m_textFormat);
        else if (m_timerPopover && watched == m_timerPopover)
            keepPressFrom(*m_timerPopover, *m_timerButton);
    }
    // The press is not consumed here: the popover still has to handle it in order to close.
    return QToolBar::eventFilter(watched, event);
}

void EditorToolbar::addOffline()
{
    m_offline = new QToolButton(this);
    m_offline->setAutoRaise(true);
    m_offline->setText(tr("Offline"));
    m_offline->setAccessibleName(tr("Offline"));
    // A click only asks for the change. The button takes its new look from isOfflineChanged and is
    // enabled or disabled on busyChanged, so it never runs ahead of the actual state.
    connect(m_offline, &QToolButton::clicked, m_offlineToggle, &OfflineToggle::toggle);
    connect(m_offlineToggle, &OfflineToggle::busyChanged, this, &EditorToolbar::updateItems);
    connect(m_offlineToggle, &OfflineToggle::isOfflineChanged, this, &EditorToolbar::updateOffline);
    addWidget(m_offline);
    updateOffline();
}

void EditorToolbar::updateOffline()
{
    const bool offline = m_offlineToggle->isOffline();
    m_offline->setToolTip(offline ? tr("Go online") : tr("Go offline"));
    const QString drawing = offline ? QStringLiteral("offline-on") : QStringLiteral("offline");
    // placeIcon appends, so this button's earlier entry has to go first. Otherwise the list would
    // grow with each change, and a palette change would also redraw outdated drawings. On the
    // first call, from addOffline, there is nothing to remove.
    auto icon = std::find_if(m_icons.begin(), m_icons.end(), [this](const Icon& icon) { return icon.button == m_offline; });
    if (icon != m_icons.end())
        m_icons.erase(icon);
    placeIcon(m_offline, drawing, QString());
}

void EditorToolbar::addWritingSprint()
{
    m_writingSprint = new QToolButton(this);
    m_writingSprint->setAutoRaise(true);
    m_writingSprint->setText(tr("Writing Sprint"));
    m_writingSprint->setAccessibleName(tr("Writing Sprint"));
    m_writingSprint->setToolTip(tr("Start a writing sprint"));
    placeIcon(m_writingSprint, QStringLiteral("writing-sprint"), QString());
    connect(m_writingSprint, &QToolButton::clicked, this, &EditorToolbar::writingSprintPressed);
    addWidget(m_writingSprint);
}

void EditorToolbar::addShare()
{
    m_share = new QToolButton(this);
    m_share->setAutoRaise(true);
    m_share->setText(tr("Share"));
    m_share->setAccessibleName(tr("Share"));
    m_shareMenu = new ShareMenu(m_share);
    m_share->setMenu(m_shareMenu);
    // With InstantPopup a press opens the menu at once, so this button needs no clicked handler.
    m_share->setPopupMode(QToolButton::InstantPopup);
    placeIcon(m_share, QStringLiteral("share"), QStringLiteral("document-send"));
    addWidget(m_share);
}

void EditorToolbar::addFind()
{
    m_find = new QToolButton(this);
    m_find->setAutoRaise(true);
    m_find->setText(tr("Find"));
    m_find->setAccessibleName(tr("Find"));
    m_find->setToolTip(tr("Search this document"));
    placeIcon(m_find, QStringLiteral("find"), QStringLiteral("edit-find"));
    connect(m_find, &QToolButton::clicked, this, &EditorToolbar::find);
    addWidget(m_find);
}

void EditorToolbar::placeIcon(QToolButton* button, const QString& name, const QString& themeName)
{
    button->setIcon(ToolbarIcons::icon(name, themeName, palette().color(QPalette::ButtonText)));
    // The names are kept because an icon is tinted when it is made: a new colour means making it
    // again from them.
    m_icons.push_back({button, name, themeName});
}

void EditorToolbar::setState(const State& state)
{
    // Stored before updateItems runs, which reads the sprint flag and the file URL from m_state.
    m_state = state;
    // setOn does not emit pressed, so a state pushed by the window cannot come back to it as a
    // press.
    m_writingHelp->setOn(state.writingHelp);
    m_typewriter->setOn(state.typewriterScrolling);
    m_focus->setOn(state.focusHighlighting);
    m_markdown->setOn(state.showsMarkdown);
    m_shareMenu->setFileURL(state.fileURL);
    updateItems();
}

void EditorToolbar::updateItems()
{
    const bool available = !m_state.isSprinting;
    // Text Format, Markdown and Find act on the editor and wait until it is ready. The other items
    // need no editor, so they stay usable while it loads, unless a sprint is running.
    const bool editorAvailable = available && m_editor.isReady();
    m_writingHelp->setEnabled(available);
    m_typewriter->setEnabled(available);
    m_focus->setEnabled(available);
    m_textFormat->setEnabled(editorAvailable);
    // A disabled button could no longer close its popover, so an open one must not be left behind.
    if (!editorAvailable)
        closePopovers();
    m_markdown->setEnabled(editorAvailable);
    m_writingSprint->setEnabled(available);
    if (m_timerButton) {
        m_timerButton->setEnabled(available);
        if (!available && showsTimer())
            m_timerPopover->close();
    }
    // Disabled while a request is under way. busyChanged runs this method again when it ends.
    if (m_offline)
        m_offline->setEnabled(available && !m_offlineToggle->isBusy());
    m_find->setEnabled(editorAvailable);
    const bool saved = !m_state.fileURL.isEmpty();
    m_share->setEnabled(saved && available);
    m_share->setToolTip(saved ? tr("Share") : tr("Save this document before sharing it."));
}

void EditorToolbar::find()
{
    // Counted before the host is looked up, so a press counts even if there is no host to show the
    // find interface.
    m_usage.count(UsageFeature::find);
    if (EditorCommandHost* host = m_editor.host())
        host->showFindInterface();
}

void EditorToolbar::setBandOpacity(qreal opacity)
{
    // qFuzzyCompare finds a value equal to 0 only if it is exactly 0, so the first small step of a
    // fade from 0 is not swallowed.
    if (qFuzzyCompare(opacity, m_bandOpacity))
        return;
    m_bandOpacity = opacity;
    update();
}

void EditorToolbar::setPageFill(const QColor& color)
{
    if (color == m_pageFill)
        return;
    m_pageFill = color;
    update();
}

void EditorToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A valid page colour replaces the band and its hairline altogether, whatever the band's
    // opacity. The default QColor is invalid and means no page colour.
    if (m_pageFill.isValid()) {
        painter.fillRect(rect(), m_pageFill);
        return;
    }
    if (m_bandOpacity <= 0)
        return;
    // The painter's opacity multiplies the alphas set below, so band and hairline fade together:
    // at 0.5 they come to 0.425 and 0.06.
    painter.setOpacity(m_bandOpacity);
    QColor band = palette().color(QPalette::Window);
    // Dark window colours are lightened and light ones darkened, so the band stands out from
    // either. A light grey of value 240 drops to about 226 (240 / 1.06).
    band = band.lightnessF() < 0.5 ? band.lighter(kBandShade) : band.darker(kBandShade);
    band.setAlphaF(kBandAlpha);
    painter.fillRect(rect(), band);
    QColor hairline = palette().color(QPalette::WindowText);
    hairline.setAlphaF(kHairlineAlpha);
    // The last pixel row: in a toolbar 40 high, y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), hairline);
}

void EditorToolbar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The timer's button is not in this list, because its icon is kept by TimerToolbarLabel.
    for (const Icon& icon : m_icons)
        icon.button->setIcon(ToolbarIcons::icon(icon.name, icon.themeName, palette().color(QPalette::ButtonText)));
}

} // namespace bw
