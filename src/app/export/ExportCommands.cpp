#include "app/export/ExportCommands.h"

#include "app/export/ExportActions.h"

#include <QMenu>

namespace bw {
namespace {

QAction* addItem(QMenu& menu, const QString& title, const ExportCommands::Focused& focused, void (ExportActions::*run)())
{
    QAction* action = menu.addAction(title);
    QObject::connect(action, &QAction::triggered, &menu, [focused, run] {
        if (ExportActions* actions = focused())
            (actions->*run)();
    });
    return action;
}

} // namespace

void ExportCommands::addExportSection(QMenu& file, Focused focused)
{
    file.addSeparator();
    QAction* pdf = addItem(file, QStringLiteral("Export as PDF…"), focused, &ExportActions::exportScreenplayAsPDF);
    const QList<QAction*> others{
        addItem(file, QStringLiteral("Export as Markdown…"), focused, &ExportActions::exportAsMarkdown),
        addItem(file, QStringLiteral("Export as ZIP…"), focused, &ExportActions::exportAsZip),
        addItem(file, QStringLiteral("Export as Plain Text…"), focused, &ExportActions::exportAsPlainText),
        addItem(file, QStringLiteral("Export as HTML…"), focused, &ExportActions::exportAsHTML),
        addItem(file, QStringLiteral("Export as Word Document…"), focused, &ExportActions::exportAsWord),
        addItem(file, QStringLiteral("Export to Google Docs…"), focused, &ExportActions::exportToGoogleDocs),
    };
    const auto follow = [pdf, others, focused] {
        const ExportActions* actions = focused();
        const bool screenplay = actions && actions->isScreenplay();
        pdf->setVisible(screenplay);
        for (QAction* action : others)
            action->setVisible(!screenplay);
    };
    QObject::connect(&file, &QMenu::aboutToShow, pdf, follow);
    follow();
}

void ExportCommands::addCopySection(QMenu& edit, Focused focused)
{
    edit.addSeparator();
    addItem(edit, QStringLiteral("Copy as Plain Text"), focused, &ExportActions::copyAsPlainText);
    addItem(edit, QStringLiteral("Copy as HTML"), focused, &ExportActions::copyAsHTML);
}

void ExportCommands::addPrintItem(QMenu& file, Focused focused)
{
    addItem(file, QStringLiteral("Print…"), focused, &ExportActions::printDocument)->setShortcut(QKeySequence::Print);
}

} // namespace bw
