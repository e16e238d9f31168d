#pragma once

#include <QStringList>

namespace bw {

class UserDefaults;

// The look settings the thumbnailer and the previewer draw with: the screen type keys and
// "appTheme", mirrored from the application's store into a suite beside it that those programs
// read, since they run without the application.
namespace LookSettings {

inline constexpr QLatin1String suiteName{"7QHRM2DXTN.com.osterlaine.brellonwick"};

// The six screen type keys in their declared order, then "appTheme".
QStringList keys();

// The shared suite; null when it cannot be opened.
UserDefaults* suite();

// Copies the keys from the standard store into the suite: only values that differ are written,
// keys the standard store lacks are removed, nothing else in the suite is touched.
void share();
void share(const UserDefaults& from, UserDefaults& into);

// Shares now and after every change of the standard store; one observer per store however often
// it is called.
void startSharing();

// The helper programs' side: the suite's keys copied into `into` as they stand, and the keys the
// suite lacks removed, so that a setting the writer cleared falls back to its default.
void adopt(UserDefaults& into);
void adopt(const UserDefaults& from, UserDefaults& into);

} // namespace LookSettings
} // namespace bw
