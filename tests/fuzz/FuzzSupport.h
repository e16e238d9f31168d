#pragma once

#include <QByteArray>
#include <QString>

namespace bw::fuzz {

// Makes the Qt application object the libraries expect, once per process.
void ensureApplication();

// A private scratch folder for one fuzz process, in memory where the machine offers it.
QString scratchDirectory();

// Writes the bytes to a file in the scratch folder and returns its path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

} // namespace bw::fuzz
