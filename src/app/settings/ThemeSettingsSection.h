#pragma once

#include <QWidget>

class QComboBox;

namespace bw {

class UserDefaults;

// The colour theme picker; a stored value that names no theme shows "Auto" and is left as it is.
class ThemeSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSettingsSection(UserDefaults& defaults, QWidget* parent = nullptr);

    QComboBox* picker() const { return m_picker; }

private:
    QComboBox* m_picker;
};

} // namespace bw
