#pragma once

#include <QString>

namespace bw::test {

// Where tests leave pictures and other artefacts for a reviewer to look at.
QString outputPath(const QString& fileName);

// The fixture folder tests/fixtures/<relative>.
QString fixturePath(const QString& relative);

} // namespace bw::test
