#pragma once

#include "commands/screenplay/ScreenplayExtra.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <vector>

namespace bw {

class EditorController;

// The window's "Format" menu: the Markdown items, or the screenplay items while the controller's
// document is a screenplay, each running one of the controller's actions. A shortcut fires only
// while its item is shown and enabled, so titles, enabled states, check marks and the shown set
// follow the controller's signals all the time. Without a controller (or once it is gone) the
// Markdown items stand disabled.
class FormatMenu final : public QMenu {
    Q_OBJECT

public:
    explicit FormatMenu(EditorController* controller, QWidget* parent = nullptr);

private:
    using Run = std::function<void(EditorController&)>;

    QAction* item(std::vector<QAction*>& set, const QString& title, const QKeySequence& key, Run run);
    void separator(std::vector<QAction*>& set);
    void addMarkdownItems();
    void addScreenplayItems();
    void follow();

    QPointer<EditorController> m_controller;
    std::vector<QAction*> m_markdown;
    std::vector<QAction*> m_screenplay;
    QAction* m_markAsChecked = nullptr;
    QAction* m_comment = nullptr;
    QAction* m_resolveComment = nullptr;
    QAction* m_titlePage = nullptr;
    std::vector<std::pair<QAction*, ScreenplayExtra>> m_extraToggles;
};

} // namespace bw
