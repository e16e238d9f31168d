#include "editor/media/BundleConversion.h"

#include "document/files/TextBundleWriter.h"
#include "editor/view/MarkdownTextView.h"
#include "shell/Alerts.h"
#include "shell/DocumentController.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

namespace bw::BundleConversion {

namespace {

// The nearest part of the path that exists: a file to be linked may sit below a folder that does
// not yet, and the storage and link lookups need something real to look at.
QString existingAncestor(QString path)
{
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    return path;
}

// The path made absolute and clean, with symbolic links resolved in the part that exists.
QString resolved(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QString existing = existingAncestor(clean);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return clean;
    return QDir::cleanPath(canonical + clean.mid(existing.size()));
}

QStringList components(const QString& path)
{
    QStringList parts{QStringLiteral("/")};
    parts += path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts;
}

void removeCopy(const QString& target)
{
    QDir(target).removeRecursively();
}

void placeCaret(WindowToken window, qsizetype caret)
{
    MarkdownTextView* view = findTextView(qobject_cast<QWidget*>(window.window));
    if (!view)
        return;
    view->setSelectedRange({std::min<qsizetype>(view->text().size(), caret), 0});
    view->scrollRangeToVisible(view->selectedRange());
}

} // namespace

void offer(const MediaConversion& conversion, std::function<void()> keep)
{
    Alerts* alerts = Alerts::shared();
    if (!alerts)
        return;
    const WindowToken window{conversion.window.data()};
    if (!conversion.document) {
        alerts->ask(QStringLiteral("Save this document to add media to it."), {},
            {QStringLiteral("Save…"), QStringLiteral("Cancel")}, window, [conversion](int button) {
                if (button == 0)
                    chooseLocation(conversion);
            });
        return;
    }
    alerts->ask(QStringLiteral("This document can’t save media files inside it."), {},
        {QStringLiteral("Duplicate and bundle media files"), QStringLiteral("Keep it that way")}, window,
        [conversion, keep = std::move(keep)](int button) {
            if (button == 1 && keep)
                keep();
            if (button != 0)
                return;
            const QFileInfo document(conversion.document->toLocalFile());
            convert(conversion, TextBundleWriter::freeURL(document.absolutePath(), document.completeBaseName()), false);
        });
}

void chooseLocation(const MediaConversion& conversion)
{
    // After the question's sheet has gone.
    QTimer::singleShot(0, [conversion] {
        if (!conversion.window)
            return;
        auto* panel
            = new QFileDialog(conversion.window, QString(), QString(), QStringLiteral("TextBundle (*.textbundle)"));
        panel->setOption(QFileDialog::DontUseNativeDialog);
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        panel->setDefaultSuffix(QStringLiteral("textbundle"));
        panel->selectFile(QStringLiteral("Untitled"));
        panel->setWindowModality(Qt::WindowModal);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(panel, &QFileDialog::fileSelected, [conversion](const QString& path) {
            if (!path.isEmpty())
                convert(conversion, path, true);
        });
        panel->open();
    });
}

void convert(const MediaConversion& conversion, const QString& target, bool replacing)
{
    try {
        TextBundleWriter::write(target, conversion.text, {{conversion.imageName, conversion.imageData}});
    } catch (const FileError& error) {
        report(QStringLiteral("The copy could not be written, so nothing was changed. ") + error.message(),
            conversion.window);
        return;
    }
    const QString openFailure = QStringLiteral("The copy could not be opened, so nothing was changed.");
    DocumentController* controller = DocumentController::shared();
    if (!controller) {
        removeCopy(target);
        report(openFailure, conversion.window);
        return;
    }
    const WindowToken old{conversion.window.data()};
    const DocumentToken oldDocument = old.window ? controller->documentForWindow(old) : DocumentToken{};
    const QRect oldFrame = conversion.window ? QRect(conversion.window->pos(), conversion.window->size()) : QRect();
    const QUrl url = QUrl::fromLocalFile(target);
    controller->openDocument(url,
        [conversion, target, url, replacing, oldDocument, oldFrame, openFailure](
            const std::optional<FileError>& error) {
            DocumentController* controller = DocumentController::shared();
            if (error || !controller) {
                removeCopy(target);
                report(openFailure, conversion.window);
                return;
            }
            if (const auto opened = controller->windowForDocument(url)) {
                if (replacing && conversion.window)
                    controller->setWindowFrame(opened->window, oldFrame);
                placeCaret(opened->window, conversion.caret);
            }
            if (replacing && oldDocument && conversion.window)
                controller->closeWithoutAsking(WindowToken{conversion.window.data()});
        });
}

void report(const QString& reason, QWidget* window)
{
    // After the sheet or call that failed has ended.
    QTimer::singleShot(0, [reason, window = QPointer<QWidget>(window)] {
        if (Alerts* alerts = Alerts::shared())
            alerts->say(QStringLiteral("The media was not added"), reason, WindowToken{window.data()});
    });
}

MarkdownTextView* findTextView(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (auto* view = qobject_cast<MarkdownTextView*>(widget))
        return view;
    for (QObject* child : widget->children())
        if (auto* found = findTextView(qobject_cast<QWidget*>(child)))
            return found;
    return nullptr;
}

QString storageRoot(const QString& path)
{
    return QStorageInfo(existingAncestor(path)).rootPath();
}

QString relativePath(const QString& target, const QString& folder, const StorageRoot& rootOf)
{
    const QString to = resolved(target);
    const QString from = resolved(folder);
    const QStringList toParts = components(to);
    const QStringList fromParts = components(from);
    qsizetype shared = 0;
    while (shared < std::min(toParts.size(), fromParts.size()) && toParts[shared] == fromParts[shared])
        ++shared;
    if (shared < 2 || rootOf(to) != rootOf(from))
        return encodedPath(to);
    QStringList link;
    for (qsizetype i = shared; i < fromParts.size(); ++i)
        link << QStringLiteral("..");
    link += toParts.mid(shared);
    return encodedPath(link.join(QLatin1Char('/')));
}

QString encodedPath(const QString& path)
{
    // The URL path characters, less the brackets a Markdown link or an address pattern ends at.
    return QString::fromUtf8(QUrl::toPercentEncoding(path, "!$&'*+,/:;=@"));
}

} // namespace bw::BundleConversion
