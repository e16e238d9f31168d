/*
 * Supplies benchmark texts, from a file named in the environment or else from the generator, and
 * picks a place to type in them. Texts are cached by kind and size.
 */
#include "Corpus.h"

#include "corpus/CorpusRequest.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>

namespace bw::bench {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << message << "\n";
    std::exit(1);
}

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return QString::fromUtf8(file.readAll());
}

QString madeCorpus(const QString& kind, const QString& size)
{
    // Any kind other than "fountain" looks at the Markdown variable.
    const char* variable = kind == u"fountain" ? "BRELLONWICK_BENCH_SCREENPLAY" : "BRELLONWICK_BENCH_FILE";
    // A variable set to nothing counts as unset.
    if (const QString path = qEnvironmentVariable(variable); !path.isEmpty())
        return fileText(path);
    std::optional<QString> text = CorpusRequest::generated(kind, size);
    if (!text)
        fail("no " + kind.toStdString() + " corpus of size \"" + size.toStdString() + "\"");
    return std::move(*text);
}

} // namespace

QString corpus(const QString& kind, const QString& size)
{
    // With a file named, each size asked for still gets its own entry, holding the same text.
    static std::map<std::pair<QString, QString>, QString> made;
    auto found = made.find({kind, size});
    if (found == made.end())
        found = made.emplace(std::pair{kind, size}, madeCorpus(kind, size)).first;
    return found->second;
}

qsizetype typingPointPastMiddle(const QString& text)
{
    static const QRegularExpression paragraphStart(QStringLiteral("\\n\\n[A-Z][a-z]"));
    const QRegularExpressionMatch found = paragraphStart.match(text, text.size() / 2);
    if (!found.hasMatch())
        return text.size() / 2;
    // Skips the two line breaks of the match: if "\n\nShe wrote" is found at 100, the paragraph
    // starts at 102, its first space is at 105 and the result is 106.
    const qsizetype start = found.capturedStart() + 2;
    const qsizetype space = text.indexOf(u' ', start);
    return space < 0 ? start : space + 1;
}

} // namespace bw::bench
