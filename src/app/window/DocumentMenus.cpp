#include "app/window/DocumentMenus.h"

#include "analytics/UsageData.h"
#include "analytics/UsageIdentity.h"
#include "app/documents/AppDocument.h"
#include "app/documents/AppDocumentController.h"
#include "app/export/ExportActions.h"
#include "app/export/ExportCommands.h"
#include "app/updates/UpdateCommands.h"
#include "app/window/DocumentWindow.h"
#include "app/window/MenuMnemonics.h"
#include "app/window/SprintPermissions.h"
#include "editor/format/FormatMenu.h"
#include "editor/proofreading/SpellingCommands.h"
#include "editor/screenplay/NewScreenplay.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/UserDefaults.h"
#include "sessions/SprintConfirmation.h"
#include "shell/RecentDocuments.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>

#include <functional>

namespace bw {
namespace {

const QString sprintActiveKey = QStringLiteral("sprintActive");

// A window's own menu bar acts on that window, which without a window manager need not be the
// active one.
ExportCommands::Target exportsOf(DocumentWindow& window)
{
    return [&window] { return ExportActions::of(&window); };
}

QAction* addItem(QMenu& menu, const QString& title, const QKeySequence& key, std::function<void()> run)
{
    QAction* action = menu.addAction(title);
    action->setShortcut(key);
    action->setEnabled(bool(run));
    if (run)
        QObject::connect(action, &QAction::triggered, &menu, std::move(run));
    return action;
}

} // namespace

DocumentMenus::DocumentMenus(
    DocumentWindow& window, AppDocument& document, AppDocumentController& controller, const ShellCommands& commands)
    : QObject(&window)
    , m_window(window)
    , m_document(document)
    , m_controller(controller)
{
    addFileMenu(commands);
    addEditMenu(commands);
    window.menuBar()->addMenu(new FormatMenu(&window.editor(), window.menuBar()));
    addViewMenu();
    addHelpMenu(commands);
    RecentDocuments::moveOpenShortcut(*this);
    MenuMnemonics::mark(*window.menuBar());
    addMenuBarKey();
    closeMenusToTheText();
}

QAction* DocumentMenus::fileMenuItem(const QString& objectName) const
{
    for (QAction* action : m_file->actions()) {
        if (action->objectName() == objectName && !action->isSeparator() && !action->menu())
            return action;
    }
    return nullptr;
}

void DocumentMenus::addFileMenu(const ShellCommands& commands)
{
    m_file = m_window.menuBar()->addMenu(QStringLiteral("File"));
    addItem(*m_file, QStringLiteral("New"), QKeySequence::New, commands.newDocument);
    m_file->addAction(NewScreenplay::makeAction(m_file));
    addItem(*m_file, QStringLiteral("Open Quickly…"), QKeySequence(Qt::CTRL | Qt::Key_O), commands.openQuickly);
    addItem(*m_file, QStringLiteral("Open…"), QKeySequence::Open, commands.openDocument)
        ->setObjectName(RecentDocuments::openDocumentActionName);
    QMenu* recent = m_file->addMenu(QStringLiteral("Open Recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillOpenRecent(*recent); });
    fillOpenRecent(*recent);
    m_file->addSeparator();

    QAction* endSprint = addItem(*m_file, QStringLiteral("End Writing Sprint"), {}, [] { SprintConfirmation::end(); });
    UserDefaults& defaults = UserDefaults::standard();
    endSprint->setEnabled(defaults.boolForKey(sprintActiveKey));
    connect(&defaults, &UserDefaults::changed, endSprint, [endSprint, &defaults](const QString& key) {
        if (key == sprintActiveKey)
            endSprint->setEnabled(defaults.boolForKey(sprintActiveKey));
    });
    m_file->addSeparator();

    addItem(*m_file, QStringLiteral("Close"), QKeySequence::Close, [this] { m_controller.close(m_document); });
    addItem(*m_file, QStringLiteral("Save"), QKeySequence::Save, [this] { m_controller.save(m_document); });
    addItem(*m_file, QStringLiteral("Save As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { m_controller.saveAs(m_document); });
    ExportCommands::addExportSection(*m_file, exportsOf(m_window));
    m_file->addSeparator();
    ExportCommands::addPrintItem(*m_file, exportsOf(m_window));
    m_file->addSeparator();
    addItem(*m_file, QStringLiteral("Quit"), QKeySequence::Quit, commands.quit)->setMenuRole(QAction::QuitRole);
}

void DocumentMenus::addMenuBarKey()
{
    auto* key = new QAction(&m_window);
    key->setShortcut(QKeySequence(Qt::Key_F10));
    connect(key, &QAction::triggered, this, [this] { m_window.menuBar()->setActiveAction(m_file->menuAction()); });
    m_window.addAction(key);
}

void DocumentMenus::closeMenusToTheText()
{
    for (QAction* title : m_window.menuBar()->actions()) {
        if (QMenu* menu = title->menu())
            menu->installEventFilter(this);
    }
}

bool DocumentMenus::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
        return QObject::eventFilter(watched, event);
    menu->hide();
    // Reached by the keyboard (Alt alone, then an arrow), the bar has the focus still.
    if (m_window.menuBar()->hasFocus())
        m_window.editorView().textView().setFocus(Qt::MenuBarFocusReason);
    return true;
}

void DocumentMenus::fillOpenRecent(QMenu& menu)
{
    menu.clear();
    for (const QUrl& url : RecentDocuments::urls()) {
        menu.addAction(QFileInfo(url.toLocalFile()).fileName(), this, [url] { RecentDocuments::open(url); });
    }
    if (menu.isEmpty())
        menu.addAction(QStringLiteral("No Recent Documents"))->setEnabled(false);
}

void DocumentMenus::addEditMenu(const ShellCommands& commands)
{
    QMenu* edit = m_window.menuBar()->addMenu(QStringLiteral("Edit"));
    MarkdownTextView& text = m_window.editorView().textView();
    edit->addAction(text.undoAction());
    edit->addAction(text.redoAction());
    edit->addSeparator();
    addItem(*edit, QStringLiteral("Cut"), QKeySequence::Cut, [&text] { text.cut(); });
    addItem(*edit, QStringLiteral("Copy"), QKeySequence::Copy, [&text] { text.copy(); });
    QAction* paste = addItem(*edit, QStringLiteral("Paste"), QKeySequence::Paste, [&text] { text.paste(); });
    QAction* plainPaste = addItem(*edit, QStringLiteral("Paste and Match Style"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V), [&text] { text.pasteAsPlainText(); });
    // A sprint that blocks pasting shows it here; the view beeps at the keys itself.
    connect(edit, &QMenu::aboutToShow, paste, [&text, paste, plainPaste] {
        paste->setEnabled(text.canPaste());
        plainPaste->setEnabled(text.canPaste());
    });
    addItem(*edit, QStringLiteral("Select All"), QKeySequence::SelectAll, [&text] { text.selectAll(); });
    ExportCommands::addCopySection(*edit, exportsOf(m_window));
    edit->addSeparator();
    addFindItems(*edit);
    edit->addSeparator();
    UsageData& usage = m_window.usage();
    auto* spelling = new SpellingCommands(
        UserDefaults::standard(), [&usage](UsageFeature feature) { usage.count(feature); }, edit);
    connect(&spelling->showSpelling(), &QAction::triggered, &text, &MarkdownTextView::showGuessPanel);
    connect(&spelling->checkDocument(), &QAction::triggered, &text, &MarkdownTextView::checkSpelling);
    edit->addActions(spelling->menuActions());
    edit->addSeparator();
    addItem(*edit, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), commands.showSettings)
        ->setMenuRole(QAction::PreferencesRole);
}

void DocumentMenus::addFindItems(QMenu& edit)
{
    MarkdownTextView& text = m_window.editorView().textView();
    const auto find = [&text](FindAction action) {
        return [&text, action] { text.performFindAction(action); };
    };
    const QList<QAction*> items{
        addItem(edit, QStringLiteral("Find…"), QKeySequence::Find,
            [this, &text] {
                m_window.usage().count(UsageFeature::find);
                text.performFindAction(FindAction::showFindInterface);
            }),
        addItem(edit, QStringLiteral("Find Next"), QKeySequence(Qt::CTRL | Qt::Key_G), find(FindAction::nextMatch)),
        addItem(edit, QStringLiteral("Find Previous"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
            find(FindAction::previousMatch)),
    };
    // A sprint that withdraws the toolbar withdraws finding with it.
    UserDefaults& defaults = UserDefaults::standard();
    const auto follow = [items, &defaults] {
        const bool allowed = SprintPermissions::read(defaults).allowsToolbar;
        for (QAction* item : items)
            item->setEnabled(allowed);
    };
    follow();
    connect(&defaults, &UserDefaults::changed, this, [follow](const QString& key) {
        if (SprintPermissions::isSprintKey(key))
            follow();
    });
}

void DocumentMenus::addViewMenu()
{
    QMenu* view = m_window.menuBar()->addMenu(QStringLiteral("View"));
    QAction* fullScreen = addItem(*view, QStringLiteral("Enter Full Screen"), QKeySequence(Qt::Key_F11), [this] {
        m_window.setWindowState(m_window.windowState() ^ Qt::WindowFullScreen);
    });
    connect(view, &QMenu::aboutToShow, fullScreen, [this, fullScreen] {
        fullScreen->setText(m_window.isFullScreen() ? QStringLiteral("Exit Full Screen")
                                                    : QStringLiteral("Enter Full Screen"));
    });
}

void DocumentMenus::addHelpMenu(const ShellCommands& commands)
{
    QMenu* help = m_window.menuBar()->addMenu(QStringLiteral("Help"));
    addItem(*help, QStringLiteral("About Brellonwick"), {}, [this] {
        QMessageBox::about(&m_window, QStringLiteral("About Brellonwick"),
            QStringLiteral("Brellonwick\nVersion %1").arg(UsageIdentity::appVersion()));
    });
    if (commands.updater)
        UpdateCommands::addTo(*help, *commands.updater);
}

} // namespace bw
