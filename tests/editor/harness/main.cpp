/*
 * Starts the editor window for one file: it parses the command line, turns the switches into the
 * window's options, loads the file and enters the event loop. Wrong usage ends with code 2 and an
 * unreadable file with code 1, both before a window is shown.
 */
#include "HarnessWindow.h"

#include "platform/BundledFonts.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Comes after the application object, which Qt's font handling needs, and before the window
    // lays out text.
    bw::BundledFonts::registerAll();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the editor for one file, for end-to-end checks."));
    parser.addHelpOption();
    const QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Show the text view alone, without the Markdown editing cycle."));
    const QCommandLineOption noBlink(QStringLiteral("no-blink"), QStringLiteral("Keep the caret shown."));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Where F11 saves a grab."), QStringLiteral("PATH"));
    const QCommandLineOption screenplay(QStringLiteral("screenplay"), QStringLiteral("Edit the file as a screenplay."));
    const QCommandLineOption showMarkdown(QStringLiteral("show-markdown"), QStringLiteral("Show the markup as typed."));
    const QCommandLineOption typewriter(QStringLiteral("typewriter"), QStringLiteral("Keep the caret's line centred."));
    const QCommandLineOption focus(QStringLiteral("focus"), QStringLiteral("Dim all but the caret's paragraph."));
    const QCommandLineOption lockEarlier(
        QStringLiteral("lock-earlier"), QStringLiteral("Lock the paragraphs before the caret, as a sprint does."));
    const QCommandLineOption noPaste(QStringLiteral("no-paste"), QStringLiteral("Refuse pasting, as a sprint does."));
    parser.addOptions({bare, noBlink, grab, screenplay, showMarkdown, typewriter, focus, lockEarlier, noPaste});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file to edit."));
    parser.process(app);
    // showHelp() exits the program, so front() below has an element to return.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // The options are filled by position, so this order must match the fields of Options; two
    // swapped flags among the eight would still compile. The blink switch is negated because the
    // field says that the caret blinks. Without a grab path the value is empty, and F11 then saves
    // nothing.
    bw::HarnessWindow window({parser.positionalArguments().front(), parser.value(grab), parser.isSet(bare),
        !parser.isSet(noBlink), parser.isSet(screenplay), parser.isSet(showMarkdown), parser.isSet(typewriter),
        parser.isSet(focus), parser.isSet(lockEarlier), parser.isSet(noPaste)});
    if (const QString error = window.load(); !error.isEmpty()) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(parser.positionalArguments().front()), qPrintable(error));
        return 1;
    }
    window.show();
    return app.exec();
}
