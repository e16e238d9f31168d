// brellonwick-screen-grab FILE.png: saves the whole X screen as a PNG, so the end-to-end check can
// look at what the writer would see.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: brellonwick-screen-grab FILE.png\n", stderr);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "brellonwick-screen-grab: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
