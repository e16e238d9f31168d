#include "app/settings/SettingsWindow.h"

#include "analytics/UsageData.h"
#include "app/settings/AppPalette.h"
#include "app/settings/Divider.h"
#include "app/settings/EditorSettingsSection.h"
#include "app/settings/InterfaceSettingsSection.h"
#include "app/settings/OfflineSettingsSection.h"
#include "app/settings/SettingsBinding.h"
#include "app/settings/SprintSettingsSection.h"
#include "app/settings/ThemeSettingsSection.h"
#include "app/settings/TypeSettingsSection.h"
#include "app/settings/WritingAssistanceSection.h"
#include "app/updates/Updater.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "settings/CommentAuthor.h"
#include "settings/InterfaceKeys.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bw {

namespace {

constexpr int screenAllowance = 110;
constexpr int heightWithoutScreen = 790;
constexpr int pageMargin = 20;

} // namespace

SettingsWindow::Services SettingsWindow::sharedServices(std::function<void()> quit)
{
    Services services;
    services.quit = std::move(quit);
    services.defaults = &UserDefaults::standard();
    services.updater = &Updater::shared();
    services.offline = &OfflineController::shared();
    services.dialogs = &OfflineDialogs::shared();
    services.countUsage = [](UsageFeature feature) { UsageData::shared().count(feature); };
    services.shareUsageChanged = [](bool on) {
        if (on)
            UsageData::shared().start();
        else
            UsageData::shared().forgetEverything();
    };
    services.systemIsDark = [] { return SystemAppearance::Watcher::shared().isDark(); };
    services.fullUserName = CommentAuthor::fullUserName();
    return services;
}

SettingsWindow& SettingsWindow::present(std::function<void()> quit, const std::optional<QString>& page)
{
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(sharedServices(std::move(quit)));
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (page)
        window->showPage(*page);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

SettingsWindow::SettingsWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    UserDefaults& defaults = *m_services.defaults;
    addPage(QStringLiteral("General"), QStringLiteral("preferences-system"),
        {new ThemeSettingsSection(defaults), new InterfaceSettingsSection(defaults, *m_services.updater,
                                                 m_services.shareUsageChanged),
            new FilesSettingsSection(m_services.files)});
    addPage(QStringLiteral("Editor"), QStringLiteral("format-justify-left"),
        {new TypeSettingsSection(TypeKeys::screen(), defaults), new WritingAssistanceSection(defaults),
            new EditorSettingsSection(defaults, m_services.fullUserName)});
    addPage(QStringLiteral("Printing"), QStringLiteral("document-print"),
        {new TypeSettingsSection(TypeKeys::printing(), defaults)});
    addPage(QStringLiteral("Offline"), QStringLiteral("network-offline"),
        {new OfflineSettingsSection(*m_services.offline, *m_services.dialogs)});
    addPage(QStringLiteral("Writing Sprint"), QStringLiteral("media-playback-start"),
        {new SprintSettingsSection(defaults, *m_services.offline, *m_services.dialogs)});
    // Every page as tall as the tallest, so that a short page's ground fills the window instead
    // of leaving the tab frame's colour showing below it.
    int tallest = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        tallest = std::max(tallest, m_tabs->widget(i)->maximumHeight());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setFixedHeight(tallest);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_tabs);

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    if (m_services.quit)
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, m_services.quit);

    SettingsBinding::follow(this, defaults, {InterfaceKeys::appTheme}, [this] { applyLook(); });
    connect(&SystemAppearance::Watcher::shared(), &SystemAppearance::Watcher::isDarkChanged, this,
        &SettingsWindow::applyLook);
}

int SettingsWindow::maximumPageHeight(std::optional<int> availableHeight)
{
    return availableHeight ? *availableHeight - screenAllowance : heightWithoutScreen;
}

void SettingsWindow::addPage(const QString& title, const QString& icon, const QList<QWidget*>& sections)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    stack->setContentsMargins(side, pageMargin, side, pageMargin);
    for (QWidget* section : sections) {
        if (section != sections.first())
            stack->addWidget(new Divider(content));
        stack->addWidget(section);
    }
    stack->addStretch();

    auto* page = new QScrollArea;
    page->setObjectName(title);
    page->setWidget(content);
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    // The page only frames its controls: as a Tab stop of its own it would take the keys unseen
    // between the page tabs and the first control. It still scrolls to the control Tab reaches.
    page->setFocusPolicy(Qt::NoFocus);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Text scaled up on the screen takes the page with it.
    const qreal textScale = screen ? std::max(screen->logicalDotsPerInchY() / 96.0, 1.0) : 1.0;
    const int width = qRound(pageWidth * textScale);
    page->setFixedWidth(width);
    const int limit
        = maximumPageHeight(screen ? std::optional<int>(screen->availableGeometry().height()) : std::nullopt);
    // Measured as shown: the style's fonts and margins come with polishing.
    content->ensurePolished();
    // As tall as the content up to the limit; beyond it the page scrolls, and its scroll bar
    // takes its width from the content rather than covering the values at the right.
    page->setFixedHeight(std::min(content->sizeHint().height(), limit));
    if (content->sizeHint().height() > limit)
        content->setMaximumWidth(width - page->verticalScrollBar()->sizeHint().width());
    m_tabs->addTab(page, QIcon::fromTheme(icon), title);
}

QWidget* SettingsWindow::page(const QString& title) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == title)
            return m_tabs->widget(i);
    }
    return nullptr;
}

void SettingsWindow::showPage(const QString& title)
{
    if (QWidget* shown = page(title))
        m_tabs->setCurrentWidget(shown);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && m_services.countUsage)
        m_services.countUsage(UsageFeature::settingsOpened);
}

// A chosen theme brings its own scheme; "auto" and unknown names follow the desktop. The window
// takes the application's palette, which its drop-down lists share; Qt passes a new one on only
// to windows on screen, so a hidden window is given it too.
void SettingsWindow::applyLook()
{
    m_dark = AppPalette::apply(*m_services.defaults, m_services.systemIsDark && m_services.systemIsDark());
    setPalette(QApplication::palette());
}

} // namespace bw
