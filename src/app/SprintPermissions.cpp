/*
 * Reads the writing sprint's flags from the stored settings and tells which setting keys belong to
 * it.
 */
#include "app/SprintPermissions.h"

#include "platform/UserDefaults.h"

#include <QString>

namespace bw {

namespace {

const QString activeKey = QStringLiteral("sprintActive");
const QString scrollingKey = QStringLiteral("sprintScrolling");
const QString pasteKey = QStringLiteral("sprintPaste");
const QString earlierParagraphsKey = QStringLiteral("sprintEarlierParagraphs");
const QString toolbarKey = QStringLiteral("sprintToolbar");

} // namespace

SprintPermissions SprintPermissions::read(const UserDefaults& defaults)
{
    // Without an active sprint the other flags are ignored, even if still stored as true.
    if (!defaults.boolForKey(activeKey))
        return {};
    return {true, defaults.boolForKey(scrollingKey), defaults.boolForKey(pasteKey),
        defaults.boolForKey(earlierParagraphsKey), defaults.boolForKey(toolbarKey)};
}

bool SprintPermissions::isSprintKey(const QString& key)
{
    // A key added to read() must be added here too, or it would not count as a sprint key.
    return key == activeKey || key == scrollingKey || key == pasteKey || key == earlierParagraphsKey
        || key == toolbarKey;
}

} // namespace bw
