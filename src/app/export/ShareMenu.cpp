/*
 * Offers a saved file to the desktop's own tools, over D-Bus for the file manager and as a
 * separate process for mail. Both actions read the stored file URL when they are triggered, so
 * setFileURL has to come first.
 */
#include "app/export/ShareMenu.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace bw {

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QString mailTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

} // namespace

ShareMenu::ShareMenu(QWidget* parent)
    : QMenu(parent)
{
    m_showInFileManager = addAction(tr("Show in File Manager"), this, [this] { showInFileManager(); });
    // Looked up once per menu; without the tool the action pointer stays null.
    if (!mailTool().isEmpty())
        m_sendByEmail = addAction(tr("Send by Email…"), this, [this] { sendByEmail(); });
}

void ShareMenu::showInFileManager() const
{
    // The reply handler needs its own copy, as the menu may have another URL or be gone by then.
    const QUrl file = m_fileURL;
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, fileManagerPath, fileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here.
    call << QStringList{file.toString()} << QString();
    // Without a file manager on the bus the folder itself is opened.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* done) {
        // Any error leads here, a timeout included: for /home/a/Note.md the folder /home/a opens.
        if (done->isError())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
        done->deleteLater();
    });
}

void ShareMenu::sendByEmail() const
{
    // The path is one argument of the tool, run without a shell.
    QProcess::startDetached(mailTool(), {QStringLiteral("--attach"), m_fileURL.toLocalFile()});
}

} // namespace bw
