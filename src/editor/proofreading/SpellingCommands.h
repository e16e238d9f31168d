#pragma once

#include "analytics/UsageFeature.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace bw {

class UserDefaults;

// The Edit menu's "Spelling and Grammar" submenu and its "Writing Help" switch. The toggles are
// bound to the settings and follow them wherever they change; the submenu and Writing Help are
// disabled while a sprint runs without writing assistance. The window binds the two spelling
// commands to its editor.
class SpellingCommands final : public QObject {
    Q_OBJECT

public:
    // Counts the menu's Writing Help through the shared usage record unless told otherwise.
    explicit SpellingCommands(
        UserDefaults& defaults, std::function<void(UsageFeature)> count = {}, QObject* parent = nullptr);
    ~SpellingCommands() override;

    QMenu& submenu() const { return *m_submenu; }
    QAction& showSpelling() const { return *m_showSpelling; }
    QAction& checkDocument() const { return *m_checkDocument; }
    QAction& checkWhileTyping() const { return *m_checkWhileTyping; }
    QAction& checkGrammar() const { return *m_checkGrammar; }
    QAction& correctAutomatically() const { return *m_correctAutomatically; }
    QAction& writingHelp() const { return *m_writingHelp; }
    // For the Edit menu, in order: the submenu, then Writing Help.
    QList<QAction*> menuActions() const;

private:
    QAction* makeToggle(const QString& title, const QString& key);
    void refresh();

    UserDefaults& m_defaults;
    std::function<void(UsageFeature)> m_count;
    std::unique_ptr<QMenu> m_submenu;
    QAction* m_showSpelling;
    QAction* m_checkDocument;
    QAction* m_checkWhileTyping;
    QAction* m_checkGrammar;
    QAction* m_correctAutomatically;
    QAction* m_writingHelp;
};

} // namespace bw
