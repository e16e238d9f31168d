/*
 * Shows one document in a window, or renders it to a PNG without one. The environment is prepared
 * first, because Qt reads it while the application object is built; then the fonts are registered,
 * the options parsed and the preview window made. Both modes use that window object, but only the
 * interactive one shows it and enters the event loop. Failures go to stderr and end with status 1.
 */
#include "platform/BundledFonts.h"
#include "quicklook/QuickLookSupport.h"
#include "quicklook/preview/FailureBox.h"
#include "quicklook/preview/PreviewWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

// Returns 1 so that callers can return its result directly. Unless quiet, it blocks in a dialog
// until the user closes it.
int failWith(const QString& message, bool quiet)
{
    std::fprintf(stderr, "brellonwick-preview: %s\n", qPrintable(message));
    if (!quiet)
        bw::FailureBox::make(message)->exec();
    return 1;
}

} // namespace

// "brellonwick-preview FILE" shows a read-only preview; with "--png OUT" it renders one to a PNG.
int main(int argc, char** argv)
{
    // Rendering to a file, or printing the help, needs no display.
    for (int i = 1; i < argc; ++i) {
        const bool noWindow
            = qstrcmp(argv[i], "--png") == 0 || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0;
        // A platform already chosen in the environment is kept.
        if (noWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Starting up, Qt looks for a sandbox's marker in the runtime folder and, when the session
    // names none, makes "$TMPDIR/runtime-<user>" for good; a private one leaves with the program.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The optional is declared before the application, so the folder is removed only after the
        // application is destroyed.
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brellonwick-preview"));
    bw::BundledFonts::registerAll();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The document to preview."));
    const QCommandLineOption png(QStringLiteral("png"),
        QStringLiteral("Render the document's first %1 points (all of a shorter one) to this PNG and quit.")
            .arg(bw::PreviewWindow::pictureHeightLimit),
        QStringLiteral("out"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("The width to render at."), QStringLiteral("points"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Render dark."));
    const QCommandLineOption light(QStringLiteral("light"), QStringLiteral("Render light."));
    parser.addOptions({png, width, dark, light});
    parser.process(app);
    // Read before the argument count is checked, so a usage error in a PNG run opens no dialog.
    const bool toPng = parser.isSet(png);
    if (parser.positionalArguments().size() != 1)
        return failWith(QStringLiteral("usage: brellonwick-preview FILE [--png OUT [--width W] [--dark|--light]]"), toPng);

    bw::PreviewWindow window;
    // Dark wins when both options are given; with neither, the window's own setting stays.
    if (parser.isSet(dark) || parser.isSet(light))
        window.setDarkAppearance(parser.isSet(dark));
    int points = bw::PreviewWindow::preferredWidth;
    if (toPng && parser.isSet(width)) {
        bool ok = false;
        points = parser.value(width).toInt(&ok);
        // Text such as "12.5" clears ok and is refused, as is 10001, while 10000 passes. The lower
        // bound is itself excluded.
        if (!ok || points <= bw::PreviewWindow::minimumWidth || points > 10000)
            return failWith(QStringLiteral("The width must be a whole number above 100 and at most 10000"), true);
    }
    QString error;
    if (toPng) {
        const QImage picture = window.picture(parser.positionalArguments().constFirst(), points, error);
        if (picture.isNull())
            return failWith(error, true);
        if (!bw::QuickLookSupport::writePng(picture, parser.value(png), error))
            return failWith(error, true);
        return 0;
    }
    // Preparing before showing means a document that fails gives the failure box and no preview
    // window.
    if (!window.prepare(parser.positionalArguments().constFirst(), error))
        return failWith(error, false);
    window.setWindowTitle(parser.positionalArguments().constFirst());
    window.show();
    return app.exec();
}
