#include "HarnessWindow.h"

#include "platform/BundledFonts.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bw::BundledFonts::registerAll();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the editor for one file, for end-to-end checks."));
    parser.addHelpOption();
    const QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Show the text view alone."));
    const QCommandLineOption noBlink(QStringLiteral("no-blink"), QStringLiteral("Keep the caret shown."));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Where F11 saves a grab."), QStringLiteral("PATH"));
    parser.addOptions({bare, noBlink, grab});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file to edit."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    bw::HarnessWindow window({parser.positionalArguments().front(), parser.value(grab), parser.isSet(bare),
        !parser.isSet(noBlink)});
    if (const QString error = window.load(); !error.isEmpty()) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(parser.positionalArguments().front()), qPrintable(error));
        return 1;
    }
    window.show();
    return app.exec();
}
