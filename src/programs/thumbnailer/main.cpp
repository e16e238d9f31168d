#include "quicklook/ThumbnailProvider.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <optional>

// Run by the file manager for every file it lists, often in a sandbox with no display, network,
// settings or home folder: everything it needs is the file, the bundled fonts and this program.
int main(int argc, char** argv)
{
    // A file manager reads stderr as this program's one-line answer; Qt's own notes (a missing
    // runtime folder in a sandbox) would only bury it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Starting up, Qt looks for a sandbox's marker in the runtime folder and, when the session
    // names none, makes "$TMPDIR/runtime-<user>" for good; a private one leaves with the program.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    return bw::ThumbnailProvider::run(arguments);
}
