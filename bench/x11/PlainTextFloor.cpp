// brellonwick-plain-floor FILE [--find PHRASE]: the file in a bare QPlainTextEdit, the floor the
// key-to-screen benchmark measures editors against. With a phrase the caret starts just after its
// first occurrence; otherwise at the start.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && !(arguments.size() == 4 && arguments.at(2) == QLatin1String("--find"))) {
        std::fputs("usage: brellonwick-plain-floor FILE [--find PHRASE]\n", stderr);
        return 2;
    }
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "brellonwick-plain-floor: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QPlainTextEdit editor;
    editor.setPlainText(QString::fromUtf8(file.readAll()));
    if (arguments.size() == 4) {
        if (!editor.find(arguments.at(3))) {
            std::fprintf(stderr, "brellonwick-plain-floor: no \"%s\" in the file\n", qPrintable(arguments.at(3)));
            return 1;
        }
        QTextCursor caret = editor.textCursor();
        caret.clearSelection();
        editor.setTextCursor(caret);
        editor.centerCursor();
    }
    editor.setWindowTitle(QFileInfo(file).fileName() + QStringLiteral(" — floor"));
    editor.resize(1200, 800);
    editor.show();
    return application.exec();
}
