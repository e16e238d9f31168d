/*
 * Builds the callbacks through which a usage snapshot reads values that live elsewhere. Each
 * callback holds references and reads when it is called, so it gives the value of that moment, and
 * the objects passed to over must outlive the returned sources. installed binds them to the shared
 * instances.
 */
#include "app/startup/UsageSources.h"

#include "app/updates/Updater.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "settings/AppTheme.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"

namespace bw::UsageSources {
namespace {

std::function<UsageSettings::TypeChoice()> typeChoice(const UserDefaults& defaults, const TypeKeys& keys)
{
    // keys is held by reference as well, so it must outlive the callback: a temporary would
    // dangle.
    return [&defaults, &keys] {
        const TypeSettings settings = TypeSettings::asStored(defaults, keys);
        return UsageSettings::TypeChoice{settings.fontFamily, settings.baseSize, settings.lineHeight, settings.paragraphSpacing,
            settings.measure, settings.bookFormatting};
    };
}

} // namespace

UsageSettings::Sources installed()
{
    return over(UserDefaults::standard(), HelperRegistration::shared(), Updater::shared());
}

UsageSettings::Sources over(const UserDefaults& defaults, const HelperRegistration& registration, const Updater& updater)
{
    // Any helper status other than enabled is reported as false.
    return {
        .offlineHelperEnabled = [&registration] { return registration.lastStatus() == HelperStatus::enabled; },
        .checksForUpdatesAutomatically = [&updater] { return updater.checksAutomatically(); },
        .theme = [&defaults] { return AppThemes::rawValue(AppThemes::stored(defaults)); },
        .screenType = typeChoice(defaults, TypeKeys::screen()),
        .printType = typeChoice(defaults, TypeKeys::printing()),
    };
}

} // namespace bw::UsageSources
