#include "Corpus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <iostream>

namespace bw::bench {

QString corpus(const QString& kind, const QString& size)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("brellonwick-bench-corpus"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(kind + QLatin1Char('-') + size);
    if (!QFile::exists(path)) {
        const int status = QProcess::execute(QStringLiteral("python3"),
                                             {QStringLiteral(BW_MAKE_CORPUS), kind, size, path});
        if (status != 0) {
            std::cerr << "make-corpus failed for " << kind.toStdString() << " " << size.toStdString() << "\n";
            std::exit(1);
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << path.toStdString() << "\n";
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace bw::bench
