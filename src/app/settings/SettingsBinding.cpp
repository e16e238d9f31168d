/*
 * Connects controls to the user defaults in both directions. follow() carries the store to the
 * control, at once and on later changes; bindSwitch() and bindText() add the way back by writing
 * what the control reports. Signals blocked during showing keep the two directions from feeding
 * each other.
 */
#include "app/settings/SettingsBinding.h"

#include "platform/UserDefaults.h"
#include "text/LineRule.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>

namespace bw::SettingsBinding {

void follow(QWidget* control, UserDefaults& defaults, const QStringList& keys, std::function<void()> show)
{
    const auto showBlocked = [control, show = std::move(show)] {
        const QSignalBlocker blocker(control);
        show();
    };
    showBlocked();
    QObject::connect(&defaults, &UserDefaults::changed, control, [keys, showBlocked](const QString& key) {
        if (keys.contains(key))
            showBlocked();
    });
}

void bindSwitch(QAbstractButton* control, UserDefaults& defaults, const QString& key,
    std::function<bool(const UserDefaults&)> read, bool inverted)
{
    follow(control, defaults, {key}, [control, &defaults, read = std::move(read), inverted] {
        // Comparing with `!=` flips the value just when `inverted` is set: a stored false shows as
        // on (false != true), and switching on writes true != true, which is false.
        control->setChecked(read(defaults) != inverted);
    });
    QObject::connect(control, &QAbstractButton::toggled, control,
        [&defaults, key, inverted](bool on) { defaults.setBool(on != inverted, key); });
}

void bindText(QLineEdit* field, UserDefaults& defaults, const QString& key,
    std::function<QString(const UserDefaults&)> read)
{
    field->setMaxLength(int(textLimit));
    follow(field, defaults, {key}, [field, &defaults, read = std::move(read)] {
        const QString shown = oneLine(read(defaults));
        // setText() moves the cursor to the end, so it is skipped when the field already shows the
        // value.
        if (field->text() != shown)
            field->setText(shown);
    });
    QObject::connect(field, &QLineEdit::textEdited, field, [field, &defaults, key](const QString& text) {
        const QString line = oneLine(text);
        if (line != text) {
            const QSignalBlocker blocker(field);
            const int cursor = field->cursorPosition();
            field->setText(line);
            field->setCursorPosition(cursor);
        }
        defaults.setString(line, key);
    });
}

QString oneLine(const QString& text)
{
    QString line;
    line.reserve(std::min(text.size(), textLimit));
    for (qsizetype i = 0; i < text.size() && line.size() < textLimit; ++i) {
        // Dropping the return of a CR LF pair leaves the line feed to become one space: "a\r\nb"
        // gives "a b", not two spaces.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        line.append(LineRule::isLineTerminator(text[i]) ? QChar(u' ') : text[i]);
    }
    return line;
}

} // namespace bw::SettingsBinding
