/*
 * Builds the welcome window from the shell commands and the recent documents, both copied when it
 * is constructed. The left column makes buttons and the right one a list or a placeholder; they
 * set m_firstButton and m_list, which the constructor then uses to choose the first focus.
 * Commands run from buttons or shortcuts, while activating a list row opens the document stored in
 * it. An accepted close emits closed() before the window is deleted.
 */
#include "app/welcome/WelcomeView.h"

#include "app/welcome/FileRow.h"
#include "shell/RecentDocuments.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace bw {

namespace {

// The command is copied into the connection, whose context is the button itself, so it lives as
// long as the button. The button has no parent until a layout installed on a widget takes it.
QPushButton* button(const QString& text, const QString& iconName, const std::function<void()>& command)
{
    auto* button = new QPushButton(QIcon::fromTheme(iconName), text);
    button->setFixedWidth(220);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
    // Return presses the focused button, as Space does: the window is no dialog, so Qt would not.
    button->setAutoDefault(true);
    QObject::connect(button, &QPushButton::clicked, button, [command] { command(); });
    return button;
}

} // namespace

WelcomeView::WelcomeView(const ShellCommands& commands, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_commands(commands)
    , m_recents(RecentDocuments::urls())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // The columns are 340 and 300 wide, which leaves one pixel of the 641 for the divider.
    setFixedSize(641, 420);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeLeftColumn());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    row->addWidget(makeRecentsColumn());
    // Return opens the highlighted recent document as soon as the window shows; without one the
    // keys start on the first button.
    if (m_list)
        m_list->setFocus();
    else if (m_firstButton)
        m_firstButton->setFocus();
    addShortcuts();
}

QString WelcomeView::versionLine()
{
    return QStringLiteral("Version ") + QCoreApplication::applicationVersion();
}

QWidget* WelcomeView::makeLeftColumn()
{
    auto* column = new QWidget;
    column->setFixedWidth(340);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 24, 0, 24);
    stack->setSpacing(12);
    stack->addStretch();

    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(128, 128));
    icon->setFixedSize(128, 128);
    stack->addWidget(icon, 0, Qt::AlignHCenter);

    auto* name = new QLabel(QStringLiteral("Brellonwick"));
    QFont nameFont = name->font();
    nameFont.setPointSize(26);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    stack->addWidget(name, 0, Qt::AlignHCenter);

    auto* version = new QLabel(versionLine());
    version->setObjectName(QStringLiteral("version"));
    version->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(version, 0, Qt::AlignHCenter);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // The first button actually made gets remembered, so when newDocument is empty the focus falls
    // to the next command that has a button.
    const auto add = [&](QPushButton* made) {
        buttons->addWidget(made);
        if (!m_firstButton)
            m_firstButton = made;
    };
    // An empty std::function means the command is not available, and its button is left out.
    if (m_commands.newDocument)
        add(button(QStringLiteral("New Document"), QStringLiteral("document-new"), m_commands.newDocument));
    if (m_commands.newScreenplay)
        add(button(QStringLiteral("New Screenplay"), QStringLiteral("video-x-generic"), m_commands.newScreenplay));
    if (m_commands.openDocument)
        add(button(QStringLiteral("Open…"), QStringLiteral("document-open"), m_commands.openDocument));
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addStretch();
    return column;
}

QWidget* WelcomeView::makeRecentsColumn()
{
    // m_list stays null on this path, which is how the constructor knows to focus a button
    // instead.
    if (m_recents.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No Recent Documents"));
        none->setObjectName(QStringLiteral("noRecentDocuments"));
        none->setAlignment(Qt::AlignCenter);
        none->setForegroundRole(QPalette::PlaceholderText);
        none->setFixedWidth(300);
        return none;
    }
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("recentDocuments"));
    m_list->setFixedWidth(300);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    // A 9 point font gives captions of 7. pointSize() is -1 for a font sized in pixels, and
    // std::max then keeps the result at 1 instead of -3.
    const int captionSize = std::max(1, font().pointSize() - 2);
    for (const QUrl& url : m_recents) {
        auto* item = new QListWidgetItem(m_list);
        // Each item carries its own URL, so openSelected() needs no index into m_recents.
        item->setData(Qt::UserRole, url);
        // The row comes to 32 + 8 + 8 = 48 pixels high. The item needs a height of its own because
        // the list does not take one from the widget set on it.
        item->setSizeHint(QSize(0, 32 + 2 * 4 + 8));
        m_list->setItemWidget(
            item, FileRow::make(FileRow::icon(url), 32, FileRow::title(url), 0, FileRow::folder(url), captionSize));
    }
    FileRow::followSelection(m_list);
    m_list->setCurrentRow(0);
    // itemActivated covers Return on the current row as well as the mouse click or double click
    // that the platform's style uses for activation.
    connect(m_list, &QListWidget::itemActivated, this, &WelcomeView::openSelected);
    return m_list;
}

// Connected just when the list exists, so m_list is not null here. The list keeps its default
// single selection, so the loop opens one document at most.
void WelcomeView::openSelected()
{
    for (const QListWidgetItem* item : m_list->selectedItems())
        RecentDocuments::open(item->data(Qt::UserRole).toUrl());
}

void WelcomeView::addShortcuts()
{
    // Ctrl+O runs openQuickly, whereas the "Open…" button runs openDocument.
    const std::pair<QKeySequence, std::function<void()>> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), m_commands.newDocument},
        {QKeySequence(Qt::CTRL | Qt::Key_O), m_commands.openQuickly},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), m_commands.showSettings},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), m_commands.quit},
    };
    for (const auto& shortcut : shortcuts) {
        // A command that is empty gets no shortcut, leaving its keys unclaimed by this window.
        // connect() stores a copy of the function, so the local array may go out of scope.
        if (const std::function<void()>& command = shortcut.second)
            connect(new QShortcut(shortcut.first, this), &QShortcut::activated, this, command);
    }
}

// The signal waits for the base class's handling and is skipped if the close was refused. Deletion
// on close follows this event, so receivers still find the view alive.
void WelcomeView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace bw
