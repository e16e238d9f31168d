#include "app/settings/SettingsWindow.h"

#include "analytics/UsageData.h"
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
#include "settings/AppTheme.h"
#include "settings/CommentAuthor.h"
#include "settings/InterfaceKeys.h"
#include "styling/theme/MarkdownTheme.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bw {

namespace {

constexpr int screenAllowance = 110;
constexpr int heightWithoutScreen = 790;
constexpr int pageMargin = 20;

QPalette darkPalette()
{
    QPalette palette;
    const QColor text(0xEC, 0xEC, 0xEC);
    const QColor dim(0x8A, 0x8A, 0x8A);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dim);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    return palette;
}

} // namespace

SettingsWindow::Services SettingsWindow::sharedServices()
{
    Services services;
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

SettingsWindow& SettingsWindow::present(const std::optional<QString>& page)
{
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(sharedServices());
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
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_tabs);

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
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setFixedWidth(pageWidth);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit
        = maximumPageHeight(screen ? std::optional<int>(screen->availableGeometry().height()) : std::nullopt);
    // As tall as the content up to the limit; beyond it the page scrolls.
    page->setFixedHeight(std::min(content->sizeHint().height(), limit));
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

// A chosen theme brings its own scheme; "auto" and unknown names follow the desktop.
void SettingsWindow::applyLook()
{
    const bool systemDark = m_services.systemIsDark && m_services.systemIsDark();
    const MarkdownTheme theme = MarkdownTheme::current(systemDark);
    m_dark = AppThemes::stored(*m_services.defaults) == AppTheme::automatic ? systemDark : theme.prefersDarkAppearance;
    QPalette palette = m_dark ? darkPalette() : QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, theme.backgroundColor);
    const QColor accent = theme.accentColor.value_or(QApplication::style()->standardPalette().color(QPalette::Highlight));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::Link, accent);
    setPalette(palette);
}

} // namespace bw
