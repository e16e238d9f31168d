/*
 * Builds a new bundle in memory as a tree of file wrappers and writes it to disk in one call. A
 * caller can get an unused path from freeURL first, but that only checks and reserves nothing, so
 * the path can be taken before the write.
 */
#include "TextBundleWriter.h"

#include "platform/FileWrapper.h"

#include <QDir>
#include <QFileInfo>

namespace bw::TextBundleWriter {

const QByteArray& info()
{
    static const QByteArray bytes("{\n"
                                  "  \"version\" : 2,\n"
                                  "  \"type\" : \"net.daringfireball.markdown\",\n"
                                  "  \"transient\" : false,\n"
                                  "  \"creatorIdentifier\" : \"com.osterlaine.brellonwick\"\n"
                                  "}");
    return bytes;
}

QString freeURL(const QString& folder, const QString& name)
{
    // The name comes from a document's file name; keep the result inside the folder.
    QString base = name;
    // A slash would name a subfolder: "a/b" becomes "a-b".
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("Untitled");
    const QDir dir(folder);
    QString candidate = dir.filePath(base + QStringLiteral(".textbundle"));
    // exists() follows links and reports false for a broken one, so links are tested separately.
    // With "Notes.textbundle" and "Notes 2.textbundle" present, the result is "Notes
    // 3.textbundle".
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = dir.filePath(base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".textbundle"));
    return candidate;
}

void write(const QString& path, const QString& text, const std::map<QString, QByteArray>& images)
{
    FileWrapper::Members assets;
    for (const auto& [name, bytes] : images)
        assets.emplace(name, FileWrapper::regularFile(bytes));
    FileWrapper::Members members;
    members.emplace(QStringLiteral("info.json"), FileWrapper::regularFile(info()));
    members.emplace(QStringLiteral("text.markdown"), FileWrapper::regularFile(text.toUtf8()));
    // Added even when there are no images, so the bundle then has an empty assets folder.
    members.emplace(QStringLiteral("assets"), FileWrapper::directory(std::move(assets)));
    FileWrapper::directory(std::move(members)).write(path);
}

} // namespace bw::TextBundleWriter
