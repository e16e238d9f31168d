/*
 * Ties checkable menu items to stored settings in one loop. A click on a toggle writes its
 * setting, the settings object's change signal runs refresh(), and refresh() sets the check marks
 * and enabled states from the stored values. The menu therefore keeps no state of its own, and a
 * setting changed elsewhere reaches it the same way.
 */
#include "editor/proofreading/SpellingCommands.h"

#include "editor/coordinator/WritingHelp.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QMenu>

namespace bw {

namespace {

const QString spellingKey = QStringLiteral("spellingEnabled");
const QString grammarKey = QStringLiteral("grammarEnabled");
const QString autocompleteKey = QStringLiteral("autocompleteEnabled");
const QString sprintActiveKey = QStringLiteral("sprintActive");
const QString sprintAssistanceKey = QStringLiteral("sprintWritingAssistance");

} // namespace

SpellingCommands::SpellingCommands(UserDefaults& defaults, std::function<void(UsageFeature)> count, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_count(std::move(count))
    , m_submenu(std::make_unique<QMenu>(tr("Spelling and Grammar")))
{
    m_showSpelling = m_submenu->addAction(tr("Show Spelling and Grammar"));
    m_showSpelling->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Semicolon));
    m_checkDocument = m_submenu->addAction(tr("Check Document Now"));
    m_checkDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Semicolon));
    m_submenu->addSeparator();
    m_checkWhileTyping = makeToggle(tr("Check Spelling While Typing"), spellingKey);
    m_checkGrammar = makeToggle(tr("Check Grammar With Spelling"), grammarKey);
    m_correctAutomatically = makeToggle(tr("Correct Spelling Automatically"), autocompleteKey);

    // Owned by this object, while the items above belong to the submenu. The loop over the
    // submenu's actions in refresh() does not reach it, so it is enabled and disabled separately
    // there.
    m_writingHelp = new QAction(tr("Writing Help"), this);
    m_writingHelp->setCheckable(true);
    m_writingHelp->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Semicolon));
    connect(m_writingHelp, &QAction::triggered, this, [this] {
        WritingHelp::toggle(m_defaults, true, m_count);
        // The settings decide what it shows, whatever the click made of the check mark.
        refresh();
    });

    connect(&m_defaults, &UserDefaults::changed, this, &SpellingCommands::refresh);
    // The signal reports later changes only, so the starting state is read here. This must stay
    // after every action is made, since refresh() dereferences them all.
    refresh();
}

SpellingCommands::~SpellingCommands() = default;

QAction* SpellingCommands::makeToggle(const QString& title, const QString& key)
{
    QAction* action = m_submenu->addAction(title);
    action->setCheckable(true);
    // QAction emits triggered when the user activates it, not on setChecked(), so refresh() can
    // set the check mark without writing the setting back.
    connect(action, &QAction::triggered, this, [this, key](bool on) { m_defaults.setBool(on, key); });
    return action;
}

QList<QAction*> SpellingCommands::menuActions() const
{
    return {m_submenu->menuAction(), m_writingHelp};
}

void SpellingCommands::refresh()
{
    m_checkWhileTyping->setChecked(m_defaults.boolForKey(spellingKey));
    m_checkGrammar->setChecked(m_defaults.boolForKey(grammarKey));
    m_correctAutomatically->setChecked(m_defaults.boolForKey(autocompleteKey));
    m_writingHelp->setChecked(WritingHelp::isOn(m_defaults));
    // With a sprint active and assistance off this is true; ending the sprint or turning
    // assistance on makes it false.
    const bool blocked = m_defaults.boolForKey(sprintActiveKey) && !m_defaults.boolForKey(sprintAssistanceKey);
    // Each item too: a disabled submenu leaves its items' shortcuts working.
    m_submenu->menuAction()->setEnabled(!blocked);
    for (QAction* action : m_submenu->actions())
        action->setEnabled(!blocked);
    m_writingHelp->setEnabled(!blocked);
}

} // namespace bw
