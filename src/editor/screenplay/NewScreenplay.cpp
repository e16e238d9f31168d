/*
 * Opens a new screenplay by leaving a flag and a starting text in MarkdownFile's static members,
 * then asking the controller for an untitled document.
 */
#include "editor/screenplay/NewScreenplay.h"

#include "analytics/UsageData.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"
#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"
#include "settings/CommentAuthor.h"
#include "shell/DocumentController.h"

#include <QAction>
#include <QScopeGuard>

namespace bw::NewScreenplay {

void open()
{
    DocumentController* controller = DocumentController::shared();
    if (!controller)
        return;
    // A missing author becomes an empty string, so the template is still made.
    open({*controller, UsageData::shared(), CommentAuthor::current().value_or(QString()), QDate::currentDate(),
        QLocale()});
}

void open(const Environment& environment)
{
    environment.usage.count(UsageFeature::screenplayNew);
    // The flag and the text must both be set before the controller is called. The guard lowers the
    // flag on every way out, even for an exception the catch below does not take; the text is left
    // set.
    MarkdownFile::nextIsScreenplay = true;
    const auto lowerFlag = qScopeGuard([] { MarkdownFile::nextIsScreenplay = false; });
    MarkdownFile::newScreenplayText
        = ScreenplayExtraCommands::titleTemplate(environment.author, environment.date, environment.locale) + u'\n';
    try {
        environment.controller.openUntitledDocument(MarkdownFileType::fountain());
    } catch (const FileError& error) {
        environment.controller.presentError(error);
    }
}

QAction* makeAction(QObject* parent)
{
    auto* action = new QAction(QObject::tr("New Screenplay"), parent);
    action->setObjectName(QStringLiteral("newScreenplay"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    QObject::connect(action, &QAction::triggered, [] { open(); });
    return action;
}

} // namespace bw::NewScreenplay
