/*
 * Builds the sprint settings: a length with two step buttons, and a table of switches. Changes go
 * to the user defaults and the controls follow the store, so step() and offlineChanged() write a
 * key and leave the display to the bindings. Turning "Offline:" on also starts a check of the
 * helper, which can end by writing the key back to false.
 */
#include "app/settings/SprintSettingsSection.h"

#include "app/settings/Caption.h"
#include "app/settings/Divider.h"
#include "app/settings/SettingsBinding.h"
#include "app/settings/SwitchRow.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "settings/SprintKeys.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace bw {

namespace {

constexpr int minutesStep = 5;

// One row of the switch table. `whenAbsent` is the value read while the key holds nothing, and
// `inverted` marks a title that says the opposite of what the key stores, such as "Block paste:"
// over `paste`.
struct SprintSwitch {
    QString title;
    QLatin1String key;
    bool whenAbsent;
    bool inverted;
    // Confirmations read only a stored Boolean.
    bool booleanOnly = false;
};

} // namespace

SprintSettingsSection::SprintSettingsSection(
    UserDefaults& defaults, OfflineController& offlineController, OfflineDialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_offline(offlineController)
    , m_dialogs(dialogs)
    , m_length(new QLabel(this))
    , m_shorter(new QToolButton(this))
    , m_longer(new QToolButton(this))
{
    using namespace SprintKeys;
    auto* form = new QFormLayout(this);

    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_length->setFont(digits);
    // Room for the longest length in the font as the screen scales it.
    m_length->setFixedWidth(std::max(90, QFontMetrics(digits).horizontalAdvance(lengthText(longestMinutes)) + 2));
    m_shorter->setText(QStringLiteral("\u2212"));
    m_shorter->setAccessibleName(QStringLiteral("Shorter"));
    m_longer->setText(QStringLiteral("+"));
    m_longer->setAccessibleName(QStringLiteral("Longer"));
    auto* length = new QHBoxLayout;
    length->setSpacing(8);
    length->addWidget(m_length);
    length->addWidget(m_shorter);
    length->addWidget(m_longer);
    length->addStretch();
    form->addRow(QStringLiteral("Writing sprint length:"), length);
    // The label is the control being followed, but the buttons are updated with it, so each is
    // disabled once the length reaches its end of the range.
    SettingsBinding::follow(m_length, defaults, {minutes}, [this] {
        const int shown = sprintMinutes(m_defaults);
        m_length->setText(lengthText(shown));
        m_shorter->setEnabled(shown > shortestMinutes);
        m_longer->setEnabled(shown < longestMinutes);
    });
    connect(m_shorter, &QToolButton::clicked, this, [this] { step(-minutesStep); });
    connect(m_longer, &QToolButton::clicked, this, [this] { step(minutesStep); });
    form->addRow(QString(), new Caption(QStringLiteral("To end a writing sprint early, go to File \u25B8 End Writing Sprint."), this));

    // The order here is the order on the page, and the divider positions below count on it.
    const std::array<SprintSwitch, 11> switches{{
        {QStringLiteral("Ask before starting a sprint:"), warn, warnWhenAbsent, false, true},
        {QStringLiteral("Typewriter scrolling:"), typewriterScrolling, typewriterScrollingWhenAbsent, false},
        {QStringLiteral("Focus highlighting:"), focusHighlighting, focusHighlightingWhenAbsent, false},
        {QStringLiteral("Offline:"), offline, offlineWhenAbsent, false},
        {QStringLiteral("Full screen:"), fullScreen, fullScreenWhenAbsent, false},
        {QStringLiteral("Block all writing assistance:"), writingAssistance, writingAssistanceWhenAbsent, true},
        {QStringLiteral("Hide character and word count:"), statistics, statisticsWhenAbsent, true},
        {QStringLiteral("Hide toolbar:"), toolbar, false, true},
        {QStringLiteral("Block scrollback:"), scrolling, false, true},
        {QStringLiteral("Block paste:"), paste, false, true},
        {QStringLiteral("Block editing:"), earlierParagraphs, false, true},
    }};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const SprintSwitch& s = switches[i];
        // Dividers stand above "Typewriter scrolling:" (index 1) and "Block all writing
        // assistance:" (index 5), which splits the rows into groups of 1, 4 and 6. Inserting a row
        // shifts these indexes.
        if (i == 1 || i == 5)
            form->addRow(new Divider(this));
        auto* row = new SwitchRow(s.title, {}, this);
        form->addRow(row->title(), row);
        m_rows.append(row);
        // Copied because the readers outlive `switches`, which is gone when the constructor ends.
        const QLatin1String key = s.key;
        const bool whenAbsent = s.whenAbsent;
        // With nothing stored for `paste`, the reader gives false, and false != true checks "Block
        // paste:"; unchecking it writes true. The std::function around the first lambda gives both
        // branches of the conditional one type.
        SettingsBinding::bindSwitch(row->toggle(), defaults, key,
            s.booleanOnly ? std::function<bool(const UserDefaults&)>(
                                [key, whenAbsent](const UserDefaults& d) { return warns(d, key, whenAbsent); })
                          : [key, whenAbsent](const UserDefaults& d) { return flag(d, key, whenAbsent); },
            s.inverted);
    }
    // Connected after bindSwitch(), so the key is already written when offlineChanged() runs, and
    // taking the choice back is not overwritten. The title must match the table exactly, since
    // row() returns null otherwise.
    connect(row(QStringLiteral("Offline:"))->toggle(), &QCheckBox::toggled, this, &SprintSettingsSection::offlineChanged);
}

QString SprintSettingsSection::lengthText(int minutes)
{
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

SwitchRow* SprintSettingsSection::row(const QString& title) const
{
    for (SwitchRow* row : m_rows) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

// Starts from the stored length rather than the label, and clamps: from 3 minutes above the
// shortest, a click on "Shorter" lands on the shortest.
void SprintSettingsSection::step(int minutes)
{
    const int next = std::clamp(SprintKeys::sprintMinutes(m_defaults) + minutes, int(SprintKeys::shortestMinutes),
        int(SprintKeys::longestMinutes));
    m_defaults.setInteger(next, SprintKeys::minutes);
}

// Going offline in a sprint needs the helper: offer to set it up, and take the choice back when
// that ends without a helper that works. A copy the helper does not serve cannot have it.
void SprintSettingsSection::offlineChanged(bool on)
{
    if (!on)
        return;
    if (!m_offline.servesThisCopy()) {
        // The switch follows this write with its signals blocked, so it turns off without calling
        // offlineChanged() again.
        m_defaults.setBool(false, SprintKeys::offline);
        m_dialogs.tellAnotherCopy(anotherCopyTitle);
        return;
    }
    // The store and the dialogs outlive the window, and the answer must land even after it closed.
    UserDefaults* defaults = &m_defaults;
    OfflineDialogs* dialogs = &m_dialogs;
    OfflineController* controller = &m_offline;
    m_offline.registration().readStatus([defaults, dialogs, controller](HelperStatus status) {
        if (status == HelperStatus::enabled && controller->servesThisUser())
            return;
        dialogs->offerSetUp([defaults](bool working) {
            if (!working)
                defaults->setBool(false, SprintKeys::offline);
        });
    });
}

} // namespace bw
