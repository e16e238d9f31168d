#pragma once

#include <QStringView>
#include <QWidget>

#include <functional>

namespace bw {

class Alerts;
class WritingSprint;

// The questions before starting a sprint, ending one early and going offline from the toolbar. The
// start and offline questions carry a "Don’t ask me again" box that switches them off through
// "sprintWarn" and "offlineWarn".
namespace SprintConfirmation {

struct Services {
    WritingSprint* sprint = nullptr;
    Alerts* alerts = nullptr;
    // The window that has the keyboard; null when none has.
    std::function<QWidget*()> activeWindow;
};

inline constexpr QStringView suppressionTitle{u"Don’t ask me again"};
inline constexpr QLatin1String endQuestion{"Do you want to end your Writing Sprint early?"};
inline constexpr QLatin1String offlineQuestion{"Take your computer offline?"};

// The shared sprint, the installed alerts and the application's active window.
Services sharedServices();

// Asks (unless switched off), then starts a sprint that puts the window it was asked in full screen.
void start(const Services& services = sharedServices());
// Asks, then ends the running sprint.
void end(const Services& services = sharedServices());
// Asks (unless switched off), then runs `then`.
void offline(std::function<void()> then, const Services& services = sharedServices());

} // namespace SprintConfirmation
} // namespace bw
