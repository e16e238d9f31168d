/*
 * Turns the stored sprint settings into one comparable value and tells which setting keys affect
 * it.
 */
#include "app/window/SprintPermissions.h"

#include "platform/UserDefaults.h"
#include "settings/SprintKeys.h"

#include <QString>

namespace bw {

SprintPermissions SprintPermissions::read(const UserDefaults& defaults)
{
    if (!defaults.boolForKey(SprintKeys::active))
        return {};
    // The values fill the struct by position, so their order has to match its fields.
    return {true, defaults.boolForKey(SprintKeys::scrolling), defaults.boolForKey(SprintKeys::paste),
        defaults.boolForKey(SprintKeys::earlierParagraphs), defaults.boolForKey(SprintKeys::toolbar)};
}

bool SprintPermissions::isSprintKey(const QString& key)
{
    // A key that read() uses belongs in this list too.
    return key == SprintKeys::active || key == SprintKeys::scrolling || key == SprintKeys::paste
        || key == SprintKeys::earlierParagraphs || key == SprintKeys::toolbar;
}

} // namespace bw
