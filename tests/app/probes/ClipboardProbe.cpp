// Copies its argument as HTML the way "Copy as HTML" does, prints "copied" and keeps the
// clipboard until it is ended, so that outside programs can read it from the X server.

#include "app/export/ExportActions.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <QApplication>
#include <QClipboard>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    bw::StylingStores stores;
    bw::LibavVideoStill videos;
    bw::ExportStores exportStores{stores.pictures, stores.media, stores.math, videos};
    bw::ExportActions::putFormatted(QString::fromUtf8(argv[1]), {}, exportStores, *QGuiApplication::clipboard());
    std::puts("copied");
    std::fflush(stdout);
    return app.exec();
}
