/*
 * Sorts the arguments in one pass into files, the new-document flag and other options, from which
 * the choice of the welcome window is then made.
 */
#include "app/startup/LaunchArguments.h"

#include "app/welcome/WelcomeScreen.h"
#include "platform/UserDefaults.h"

namespace bw {

LaunchArguments LaunchArguments::parse(const QStringList& arguments)
{
    LaunchArguments parsed;
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "app -x -- -y" gives the option -x and the file -y. A second "--" is a file too, since
        // onlyFiles is tested first.
        if (onlyFiles || !argument.startsWith(QLatin1Char('-')))
            parsed.files.append(argument);
        else if (argument == QLatin1String("--"))
            onlyFiles = true;
        else if (argument == newDocumentOption)
            parsed.newDocument = true;
        else
            parsed.options.append(argument);
    }
    return parsed;
}

bool LaunchArguments::welcomeWindowInCharge(bool hasSeenWelcome) const
{
    // Tested first, so it wins even beside other options.
    if (options.contains(welcomeWindowOption))
        return true;
    if (!options.isEmpty())
        return false;
    return hasSeenWelcome;
}

bool LaunchArguments::welcomeWindowInCharge(const UserDefaults& defaults) const
{
    return welcomeWindowInCharge(defaults.boolForKey(WelcomeScreen::hasSeenWelcomeKey));
}

} // namespace bw
