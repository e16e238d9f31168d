#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace bw {

// Writes a brand-new TextBundle folder outside the document machinery and finds a free name for it.
namespace TextBundleWriter {

// The bundle's "info.json" bytes.
const QByteArray& info();

// The path of "<name>.textbundle" in the folder, or "<name> N.textbundle" for the first free N ≥ 2.
QString freeURL(const QString& folder, const QString& name);

// Writes info.json, text.markdown and an assets folder holding the images. Throws FileError;
// after a failure nothing stands at the destination.
void write(const QString& path, const QString& text, const std::map<QString, QByteArray>& images);

} // namespace TextBundleWriter
} // namespace bw
