/*
 * Generates the requested document in memory and writes it to the output path as UTF-8, exiting
 * with 0 on success, 1 when writing fails and 2 for wrong usage or a refused request.
 */
#include "corpus/CorpusRequest.h"

#include <QSaveFile>

#include <cstdio>

// brellonwick-corpus KIND SIZE OUT: writes a generated document for benchmarks and fuzz seeds.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: brellonwick-corpus markdown SIZE OUT.md   (SIZE in bytes: 1500, 10k, 1m)\n"
                   "       brellonwick-corpus fountain PAGES OUT.fountain\n",
            stderr);
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString amount = QString::fromLocal8Bit(argv[2]);
    const std::optional<QString> text = bw::CorpusRequest::generated(kind, amount);
    if (!text) {
        std::fprintf(stderr, "brellonwick-corpus: no %s document of size \"%s\"\n", argv[1], argv[2]);
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[3]));
    // QSaveFile writes to a temporary file that only commit() moves into place, so a failure
    // leaves an existing output file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text->toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "brellonwick-corpus: cannot write %s: %s\n", argv[3], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
