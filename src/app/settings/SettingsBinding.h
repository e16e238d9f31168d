#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace bw {

class UserDefaults;

// Ties a settings control to its key: the control shows what the key's reader uses (its default
// while the key holds nothing), the writer's changes are written at once, and a change made
// elsewhere (a sprint, another window) is shown without being written back.
namespace SettingsBinding {

// Texts are one line at most this long, so that a pasted book cannot land in the settings file.
inline constexpr qsizetype textLimit = 500;

// Runs `show` now and after every change of one of the keys, with the control's signals blocked
// so that showing never writes. The connection ends with the control.
void follow(QWidget* control, UserDefaults& defaults, const QStringList& keys, std::function<void()> show);

// An inverted switch is on while the key holds false, and turning it on writes false.
void bindSwitch(QAbstractButton* control, UserDefaults& defaults, const QString& key,
    std::function<bool(const UserDefaults&)> read, bool inverted = false);

void bindText(QLineEdit* field, UserDefaults& defaults, const QString& key,
    std::function<QString(const UserDefaults&)> read);

// Line breaks become spaces and the text is cut at the limit.
QString oneLine(const QString& text);

} // namespace SettingsBinding
} // namespace bw
