// Renders the application icon's SVG into the hicolor theme's PNG sizes at build time, so that no
// generated picture is kept in the tree.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

bool renderSize(QSvgRenderer& renderer, const QString& folder, const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter has to finish before the image it draws on is saved.
    painter.end();
    // The size fills both places of %2, so 48 gives "48x48/apps" below the folder.
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    return QDir().mkpath(sizeFolder) && image.save(sizeFolder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program's own name counts as the first argument, so four is the least that holds an SVG,
    // a folder and one size.
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: brellonwick-icons ICON.svg OUTPUT-FOLDER SIZE…\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "brellonwick-icons: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    // Cuts only the last suffix, so a name with dots in it stays whole.
    const QString name = QFileInfo(arguments[1]).completeBaseName();
    for (const QString& size : arguments.mid(3)) {
        // Text that is no number becomes 0, whose image is null and cannot be saved, so it ends in
        // this error too. Sizes written before it stay on disk.
        if (!renderSize(renderer, arguments[2], name, size.toInt())) {
            std::fprintf(stderr, "brellonwick-icons: cannot write size %s\n", qPrintable(size));
            return 1;
        }
    }
    return 0;
}
