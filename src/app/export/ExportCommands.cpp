/*
 * Fills menus with export, copy and print items that ask the target for an ExportActions only when
 * they are triggered, so one set of items can serve whichever window is meant at that moment. Each
 * item pairs a title with a pointer to an ExportActions method, and addItem joins the two. The
 * export section also asks the target whenever its menu opens, to choose which items are visible.
 */
#include "app/export/ExportCommands.h"

#include "app/export/ExportActions.h"

#include <QMenu>

namespace bw {
namespace {

QAction* addItem(QMenu& menu, const QString& title, const ExportCommands::Target& target, void (ExportActions::*run)())
{
    QAction* action = menu.addAction(title);
    // With the menu as context the connection ends when the menu is destroyed, and the copies of
    // target and run go with it.
    QObject::connect(action, &QAction::triggered, &menu, [target, run] {
        if (ExportActions* actions = target())
            (actions->*run)();
    });
    return action;
}

} // namespace

void ExportCommands::addExportSection(QMenu& file, Target target)
{
    file.addSeparator();
    QAction* pdf = addItem(file, QStringLiteral("Export as PDF…"), target, &ExportActions::exportScreenplayAsPDF);
    const QList<QAction*> others{
        addItem(file, QStringLiteral("Export as Markdown…"), target, &ExportActions::exportAsMarkdown),
        addItem(file, QStringLiteral("Export as ZIP…"), target, &ExportActions::exportAsZip),
        addItem(file, QStringLiteral("Export as Plain Text…"), target, &ExportActions::exportAsPlainText),
        addItem(file, QStringLiteral("Export as HTML…"), target, &ExportActions::exportAsHTML),
        addItem(file, QStringLiteral("Export as Word Document…"), target, &ExportActions::exportAsWord),
        addItem(file, QStringLiteral("Export to Google Docs…"), target, &ExportActions::exportToGoogleDocs),
    };
    // A null target counts as no screenplay, so the PDF item hides and the others show.
    const auto follow = [pdf, others, target] {
        const ExportActions* actions = target();
        const bool screenplay = actions && actions->isScreenplay();
        pdf->setVisible(screenplay);
        for (QAction* action : others)
            action->setVisible(!screenplay);
    };
    QObject::connect(&file, &QMenu::aboutToShow, pdf, follow);
    // Sets the visibility once now, so it is right even before the menu first opens.
    follow();
}

void ExportCommands::addCopySection(QMenu& edit, Target target)
{
    edit.addSeparator();
    addItem(edit, QStringLiteral("Copy as Plain Text"), target, &ExportActions::copyAsPlainText);
    addItem(edit, QStringLiteral("Copy as HTML"), target, &ExportActions::copyAsHTML);
}

void ExportCommands::addPrintItem(QMenu& file, Target target)
{
    addItem(file, QStringLiteral("Print…"), target, &ExportActions::printDocument)->setShortcut(QKeySequence::Print);
}

} // namespace bw
