/*
 * Fills a combo box with the themes and keeps it in step with one key in the user defaults. Each
 * item pairs a label with the theme's raw value, and that raw value is what gets stored and looked
 * up again, so labels can change without touching saved settings.
 */
#include "app/settings/ThemeSettingsSection.h"

#include "app/settings/SettingsBinding.h"
#include "platform/UserDefaults.h"
#include "settings/AppTheme.h"
#include "settings/InterfaceKeys.h"

#include <QComboBox>
#include <QFormLayout>

namespace bw {

namespace {

QString optionText(AppTheme theme)
{
    switch (theme) {
    case AppTheme::automatic:
        return QStringLiteral("Auto");
    case AppTheme::light:
        return QStringLiteral("Light");
    case AppTheme::dark:
        return QStringLiteral("Dark");
    case AppTheme::amber:
        return QStringLiteral("Amber");
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return {};
}

} // namespace

ThemeSettingsSection::ThemeSettingsSection(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_picker(new QComboBox(this))
{
    for (AppTheme theme : AppThemes::allCases)
        m_picker->addItem(optionText(theme), AppThemes::rawValue(theme));
    m_picker->setAccessibleName(QStringLiteral("Theme"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Theme:"), m_picker);
    SettingsBinding::follow(m_picker, defaults, {InterfaceKeys::appTheme}, [this, &defaults] {
        m_picker->setCurrentIndex(m_picker->findData(AppThemes::rawValue(AppThemes::stored(defaults))));
    });
    // QComboBox::activated fires for the user's choices only, so the setCurrentIndex call above
    // never writes to the defaults.
    connect(m_picker, &QComboBox::activated, this, [this, &defaults](int index) {
        defaults.setString(m_picker->itemData(index).toString(), InterfaceKeys::appTheme);
    });
}

} // namespace bw
