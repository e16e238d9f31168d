#pragma once

#include <QStringList>

namespace bw {

// The type families shipped with the programs, registered with Qt's font database at start-up
// so that every program styles alike whatever the machine has installed.
namespace BundledFonts {

// Registers every font file of the first font folder found, through fontconfig's cache of the
// folder, and fills Qt's font database; returns the families registered. Safe to call more than
// once.
QStringList registerAll();

// Where the bundled font files are looked for: $BRELLONWICK_FONT_DIR, beside the program,
// the build tree, then the installed share folder.
QStringList searchPaths();

} // namespace BundledFonts
} // namespace bw
