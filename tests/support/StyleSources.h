#pragma once

#include "analytics/UsageSettings.h"
#include "platform/UserDefaults.h"
#include "settings/AppTheme.h"
#include "settings/TypeKeys.h"

namespace bw::test {

// The styling library's readers of its theme and type settings, wired as the application wires
// them; the store must outlive the sources.
inline UsageSettings::Sources styleSources(const UserDefaults& defaults)
{
    const auto type = [&defaults](const TypeKeys& keys) {
        return [&defaults, &keys] {
            const TypeSettings settings = TypeSettings::asStored(defaults, keys);
            return UsageSettings::TypeChoice{settings.fontFamily, settings.baseSize, settings.lineHeight,
                settings.paragraphSpacing, settings.measure, settings.bookFormatting};
        };
    };
    UsageSettings::Sources sources;
    sources.theme = [&defaults] { return AppThemes::rawValue(AppThemes::stored(defaults)); };
    sources.screenType = type(TypeKeys::screen());
    sources.printType = type(TypeKeys::printing());
    return sources;
}

} // namespace bw::test
