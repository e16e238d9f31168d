/*
 * Turns a clicked wiki link into an opened document. The name is first resolved against the
 * current document and the recent ones; a match is opened at once. Otherwise the user is told to
 * save an unsaved document, or is asked whether to make a Markdown file beside a saved one. The
 * answer arrives later in a callback, which makes the file and opens it through RecentDocuments.
 */
#include "shell/WikiLinkOpener.h"

#include "document/WikiLinks.h"
#include "platform/Logging.h"
#include "shell/Alerts.h"
#include "shell/DocumentController.h"
#include "shell/RecentDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw::WikiLinkOpener {

namespace {

QString quoted(const QString& text)
{
    return QChar(0x201C) + text + QChar(0x201D);
}

QString notYetMessage(const QString& name)
{
    return quoted(name) + QStringLiteral(" isn\u2019t a document yet");
}

QString abbreviatingHome(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash in the test keeps sibling folders whole: with home /home/ann, /home/ann/x becomes
    // ~/x but /home/anna/x stays as it is.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

void makeAndOpen(const QString& path, DocumentController& controller)
{
    QFile file(path);
    // Never replaces a file that appeared since the question was asked.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        controller.presentError(FileError(FileError::Code::fileWriteUnknown,
            QStringLiteral("%1 couldn\u2019t be made. %2")
                .arg(quoted(QFileInfo(path).fileName()), file.errorString())));
        return;
    }
    file.close();
    RecentDocuments::open(QUrl::fromLocalFile(path));
}

} // namespace

void open(const QString& name, const QUrl& document, WindowToken window)
{
    DocumentController* controller = DocumentController::shared();
    Alerts* alerts = Alerts::shared();
    if (!controller || !alerts) {
        qCWarning(logDocument) << "No document controller or alerts to open a wiki link with";
        return;
    }
    if (const std::optional<QUrl> target = WikiLinks::resolve(name, document, RecentDocuments::urls())) {
        RecentDocuments::open(*target);
        return;
    }
    // Checked only after resolving, because an unsaved document can still link to a recent one.
    if (document.isEmpty()) {
        alerts->say(notYetMessage(name),
            QStringLiteral("This document hasn\u2019t been saved, so there\u2019s no folder to look in. Save it first, "
                           "then the link can find or make %1 beside it.")
                .arg(quoted(name)),
            window);
        return;
    }
    const QString folder = QFileInfo(QDir::cleanPath(document.toLocalFile())).path();
    // Tested before the question, so that the user is never offered a file outside the document's
    // folder.
    if (!WikiLinks::isSafeName(name, folder)) {
        controller->presentError(FileError(FileError::Code::fileWriteInvalidFileName,
            QStringLiteral("%1 can\u2019t be made beside this document: the name leads outside its folder.")
                .arg(quoted(name))));
        return;
    }
    // A name in a subfolder makes its file there: the question names that file and that folder.
    const QFileInfo made(QDir(folder).filePath(name + QStringLiteral(".md")));
    // With folder /n and name a/b this is /n/a/b.md, and the question names b.md in /n/a.
    const QString path = made.filePath();
    alerts->ask(notYetMessage(name),
        QStringLiteral("Make %1 in %2 and open it?").arg(quoted(made.fileName()), abbreviatingHome(made.path())),
        {QStringLiteral("Make It"), QStringLiteral("Cancel")}, window, [path, controller](int button) {
            if (button == 0)
                makeAndOpen(path, *controller);
        });
}

} // namespace bw::WikiLinkOpener
