// The Brellonwick application. Its extension keeps it out of the app library's sources.

#include "analytics/CrashReporter.h"
#include "analytics/UsageData.h"
#include "analytics/UsageIdentity.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/AppDocumentWindows.h"
#include "app/documents/DocumentReading.h"
#include "app/documents/EarlyReads.h"
#include "app/settings/AppPalette.h"
#include "app/settings/SettingsWindow.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/AppIcon.h"
#include "app/startup/DisplayLoss.h"
#include "app/startup/FontWarmUp.h"
#include "app/startup/HandOver.h"
#include "app/startup/ImagePluginWarmUp.h"
#include "app/startup/LaunchArguments.h"
#include "app/startup/MessageBoxAlerts.h"
#include "app/startup/RuntimeFolder.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/TerminationSignals.h"
#include "app/startup/UsageSources.h"
#include "app/toolbar/OfflineToggle.h"
#include "app/toolbar/ToolbarIcons.h"
#include "app/updates/Updater.h"
#include "app/welcome/OpenQuickly.h"
#include "app/welcome/OpenQuicklyPanel.h"
#include "app/welcome/WelcomeScreen.h"
#include "app/welcome/WelcomeView.h"
#include "app/welcome/WelcomeWindow.h"
#include "app/window/MenuWindowFactory.h"
#include "editor/screenplay/NewScreenplay.h"
#include "platform/BundledFonts.h"
#include "platform/MemoryReuse.h"
#include "platform/SessionBus.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "sessions/WritingSprint.h"
#include "sessions/WritingTimer.h"
#include "settings/LookSettings.h"
#include "settings/TypeSettings.h"
#include "styling/StylingStores.h"
#include "styling/theme/MarkdownTheme.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

// Settles who serves this user's launches; the caller goes on only while serving.
bw::SingleInstance::Role settleInstance(bw::SingleInstance*& instance, const bw::LaunchArguments& arguments)
{
    const bw::RuntimeFolder::Prepared folder = bw::RuntimeFolder::prepare();
    if (folder.path.isEmpty()) {
        std::fprintf(stderr, "brellonwick: %s\n", qPrintable(folder.error));
        return bw::SingleInstance::Role::failed;
    }
    instance = new bw::SingleInstance(folder.path, qApp);
    const bw::HandOver launch
        = bw::HandOver::fromLaunch(arguments, QDir::currentPath(), QProcessEnvironment::systemEnvironment());
    const bw::SingleInstance::Role role = instance->settle(launch);
    if (role == bw::SingleInstance::Role::failed)
        std::fprintf(stderr, "brellonwick: %s\n", qPrintable(instance->failure()));
    return role;
}

// The arguments as QCoreApplication reads them, before it exists.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void runOfflineLaunchDuties()
{
    bw::OfflineController& offline = bw::OfflineController::shared();
    offline.discardStaleRegistration([&offline] { offline.reconcileSprintSettingWithHelper(); });
}

} // namespace

int main(int argc, char** argv)
{
    bw::SessionBus::leaveUnstartedWhereNone();
    bw::MemoryReuse::keepFreedBlocks();
    // Before any other thread exists, so that every thread's crash is caught.
    bw::CrashReporter::install(bw::UsageIdentity::crashReportsDirectory());
    // The launch's documents are read and parsed beside the rest of the start-up, the display's
    // connection included. Qt has not taken its own options out of the arguments yet: one taken for
    // a file here is read in vain and never opened.
    auto earlyReads = std::make_unique<bw::EarlyReads>(
        bw::LaunchArguments::parse(argumentsOf(argc, argv)).files, bw::DocumentReading::defaultSizeCap);

    QApplication application(argc, argv);
    // Registering the bundled fonts starts fontconfig and fills Qt's font database beside settling
    // the instance and reading the settings; nothing asks for a font before the palette.
    std::future<QStringList> bundledFonts = std::async(std::launch::async, bw::BundledFonts::registerAll);
    const std::future<void> imagePlugins = std::async(std::launch::async, bw::ImagePluginWarmUp::load);
    QApplication::setApplicationName(QStringLiteral("Brellonwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brellonwick"));
    QApplication::setOrganizationName(QStringLiteral("Osterlaine"));
    QApplication::setOrganizationDomain(QStringLiteral("osterlaine.com"));
    QApplication::setApplicationVersion(bw::UsageIdentity::appVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.osterlaine.brellonwick"));
    bw::AppIcon::install();
    // The welcome window follows the last document window, and closing it quits.
    QApplication::setQuitOnLastWindowClosed(false);

    const bw::LaunchArguments arguments = bw::LaunchArguments::parse(QCoreApplication::arguments());
    bw::SingleInstance* instance = nullptr;
    switch (settleInstance(instance, arguments)) {
    case bw::SingleInstance::Role::handedOver:
        return 0;
    case bw::SingleInstance::Role::failed:
        return 1;
    case bw::SingleInstance::Role::serving:
        break;
    }

    bw::SystemAppearance::Watcher::readAhead();
    bw::WritingSprint::shared().restoreIfStranded();
    bw::UserDefaults& defaults = bw::UserDefaults::standard();
    bw::TypeSettings::migrateRetiredFamilies(defaults);

    bw::MessageBoxAlerts alerts;
    bw::Alerts::setShared(&alerts);
    bw::UsageData& usage = bw::UsageData::shared();
    usage.setSettingsSources(bw::UsageSources::installed());
    bw::OfflineDialogs::setActiveWindowSource([] { return bw::WindowToken{QApplication::activeWindow()}; });
    // The toolbar's icons need no font: read while the fonts register, they no longer wait for a
    // parse that has mostly ended by the time the window is made.
    const bool iconsWarm = bundledFonts.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (iconsWarm)
        bw::ToolbarIcons::warmUp();
    bundledFonts.wait();
    // Before the first widget, and after the fonts: the theme it reads resolves their families once
    // for the whole run. The desktop's appearance was read meanwhile.
    bw::AppPalette::follow(defaults);
    bw::StylingStores stores;
    // The fonts and icons a document's first paint needs load while the window's thread waits for
    // its parse; the fonts first, as they cost that paint the most.
    std::vector<std::function<void()>> warmUp
        = bw::FontWarmUp::steps(bw::MarkdownTheme::current(bw::SystemAppearance::Watcher::shared().isDark()));
    if (!iconsWarm)
        warmUp.push_back(bw::ToolbarIcons::warmUp);
    earlyReads->doMeanwhile(std::move(warmUp));

    // The commands reach objects made below; none runs before the event loop does.
    std::unique_ptr<bw::AppDelegate> delegate;
    std::unique_ptr<bw::OpenQuickly> openQuickly;
    bw::AppDocumentController* controllerReached = nullptr;
    const bw::ShellCommands commands{
        .newDocument = [&delegate] { delegate->newDocument(); },
        .newScreenplay = [] { bw::NewScreenplay::open(); },
        .openDocument = [&controllerReached] { controllerReached->showOpenDialog(); },
        .openQuickly = [&openQuickly] { openQuickly->show(); },
        .showSettings = [&delegate] { bw::SettingsWindow::present([&delegate] { delegate->quit(); }); },
        .quit = [&delegate] { delegate->quit(); },
        .updater = &bw::Updater::shared(),
    };

    bw::MenuWindowFactory windowFactory(
        bw::DocumentWindow::Services{stores.context(), usage, &bw::OfflineToggle::shared(), &bw::WritingTimer::shared()}, commands);
    bw::AppDocumentController controller(windowFactory, defaults);
    controllerReached = &controller;
    controller.takeReadingsFrom(earlyReads.get());
    bw::DocumentController::setShared(&controller);
    bw::AppDocumentWindows windows(controller);
    windowFactory.attach(controller, windows);
    openQuickly = std::make_unique<bw::OpenQuickly>(windows, usage);

    bw::WelcomeWindow welcome(
        windows, [&arguments, &defaults] { return arguments.welcomeWindowInCharge(defaults); }, commands);

    delegate = std::make_unique<bw::AppDelegate>(arguments,
        bw::AppDelegate::Services{controller, windows, welcome, usage,
            [](int status) { QCoreApplication::exit(status); }},
        bw::AppDelegate::LaunchDuties{
            .startLookSharing = bw::LookSettings::startSharing,
            .offlineDuties = runOfflineLaunchDuties,
            .firstLaunchOffer = [&windows] { bw::WelcomeScreen::showIfFirstLaunch(windows); },
        });
    QObject::connect(instance, &bw::SingleInstance::handOverReceived, delegate.get(), &bw::AppDelegate::receive);
    bw::TerminationSignals termination;
    delegate->watch(termination);
    bw::DisplayLoss displayLoss([&controller] { controller.writeDraftsNow(); });

    controller.restoreDrafts();
    QTimer::singleShot(0, delegate.get(), [&delegate, &controller, &earlyReads] {
        delegate->didFinishLaunching();
        // Documents the launch did not open are not kept for later.
        controller.takeReadingsFrom(nullptr);
        earlyReads.reset();
    });
    const int status = QApplication::exec();
    delegate.reset();
    bw::Alerts::setShared(nullptr);
    bw::DocumentController::setShared(nullptr);
    return status;
}
