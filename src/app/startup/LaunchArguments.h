#pragma once

#include <QString>
#include <QStringList>

namespace bw {

class UserDefaults;

// What a launch asks for, read from the arguments Qt leaves after taking its own options (the
// program path first). Before a lone "--", an argument that begins with "-" is an option; after
// it, every argument is a file, whatever it begins with.
struct LaunchArguments {
    // The application's own option: open a new document, as the desktop entry's action does.
    static inline const QString newDocumentOption = QStringLiteral("--new-document");
    static inline const QString welcomeWindowOption = QStringLiteral("-welcome-window");

    // Options other than the application's own, in their order.
    QStringList options;
    QStringList files;
    bool newDocument = false;

    static LaunchArguments parse(const QStringList& arguments);

    // Usage recording starts at launch only when no option was given.
    bool startsUsageRecording() const { return options.isEmpty(); }
    // The first-launch offer is made only when no option was given.
    bool allowsFirstLaunchOffer() const { return options.isEmpty(); }
    // "-welcome-window" puts the welcome window in charge and any other option takes it out;
    // without options the stored "hasSeenWelcome" decides.
    bool welcomeWindowInCharge(bool hasSeenWelcome) const;
    // As above, with "hasSeenWelcome" as stored now: the first-launch alert sets it while running.
    bool welcomeWindowInCharge(const UserDefaults& defaults) const;

    bool operator==(const LaunchArguments&) const = default;
};

} // namespace bw
