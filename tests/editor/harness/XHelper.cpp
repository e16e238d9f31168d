// A second X client for the pointer checks: it owns the clipboard with rich and plain parts, as a
// browser does after a copy, or grabs one window into a PNG.
#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--own-clipboard")) {
        auto* data = new QMimeData;
        data->setHtml(arguments.at(2));
        data->setText(arguments.at(3));
        QGuiApplication::clipboard()->setMimeData(data);
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--grab")) {
        bool ok = false;
        const WId window = arguments.at(2).toULongLong(&ok, 0);
        if (!ok)
            return 2;
        return QGuiApplication::primaryScreen()->grabWindow(window).save(arguments.at(3), "PNG") ? 0 : 1;
    }
    std::fputs("usage: brellonwick-x-helper --own-clipboard HTML TEXT | --grab WINDOW OUT.png\n", stderr);
    return 2;
}
