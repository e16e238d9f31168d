#include "quicklook/ThumbnailProvider.h"

#include <QGuiApplication>

// Run by the file manager for every file it lists, often in a sandbox with no display, network,
// settings or home folder: everything it needs is the file, the bundled fonts and this program.
int main(int argc, char** argv)
{
    // A file manager reads stderr as this program's one-line answer; Qt's own notes (a missing
    // runtime folder in a sandbox) would only bury it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    return bw::ThumbnailProvider::run(arguments);
}
