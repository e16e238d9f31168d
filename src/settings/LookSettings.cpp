/*
 * Carries one list of keys from store to store: share() pushes them into the suite and adopt()
 * pulls them out. Both walk keys(), so a key added there travels both ways. startSharing() copies
 * once, then repeats the whole copy whenever the standard store signals a change.
 */
#include "settings/LookSettings.h"

#include "platform/UserDefaults.h"
#include "settings/TypeKeys.h"

#include <QObject>

namespace bw::LookSettings {

namespace {

const QString observerName = QStringLiteral("LookSettingsObserver");

} // namespace

QStringList keys()
{
    const TypeKeys& screen = TypeKeys::screen();
    return {screen.fontFamily, screen.baseSize, screen.lineHeight, screen.paragraphSpacing, screen.measure,
        screen.bookFormatting, QStringLiteral("appTheme")};
}

UserDefaults* suite()
{
    return UserDefaults::suite(suiteName);
}

void share(const UserDefaults& from, UserDefaults& into)
{
    for (const QString& key : keys()) {
        const QVariant value = from.objectForKey(key);
        if (!value.isValid()) {
            // A key missing on both sides is left alone, so a repeated copy with nothing new does
            // not touch the suite.
            if (into.hasKey(key))
                into.removeObjectForKey(key);
        } else if (value != into.objectForKey(key)) {
            into.setValue(value, key);
        }
    }
}

void share()
{
    if (UserDefaults* shared = suite())
        share(UserDefaults::standard(), *shared);
}

void startSharing()
{
    share();
    UserDefaults& standard = UserDefaults::standard();
    // The named child itself records that sharing has begun.
    if (standard.findChild<QObject*>(observerName, Qt::FindDirectChildrenOnly))
        return;
    // A child of the store, so that a store made afresh (tests point the stores elsewhere) gets
    // its own observer.
    auto* observer = new QObject(&standard);
    observer->setObjectName(observerName);
    QObject::connect(&standard, &UserDefaults::changed, observer, [] { share(); });
}

void adopt(const UserDefaults& from, UserDefaults& into)
{
    // A key missing from `from` arrives as an invalid QVariant, and storing that is what clears it
    // in `into`.
    for (const QString& key : keys())
        into.setValue(from.objectForKey(key), key);
}

void adopt(UserDefaults& into)
{
    if (const UserDefaults* shared = suite())
        adopt(*shared, into);
}

} // namespace bw::LookSettings
