#pragma once

#include <QString>

#include <array>
#include <optional>

namespace bw {

class UserDefaults;

// The colour scheme the user chose, stored as its raw value under "appTheme". `automatic` is
// stored as "auto" and follows the desktop's appearance.
enum class AppTheme { automatic, light, dark, amber };

namespace AppThemes {

inline constexpr std::array<AppTheme, 4> allCases{
    AppTheme::automatic, AppTheme::light, AppTheme::dark, AppTheme::amber};

QString rawValue(AppTheme theme);
// The case whose raw value is exactly the text (case-sensitive).
std::optional<AppTheme> fromRawValue(const QString& rawValue);
// The choice in the standard user defaults; missing or unrecognised means automatic.
AppTheme stored();
AppTheme stored(const UserDefaults& defaults);

} // namespace AppThemes
} // namespace bw
