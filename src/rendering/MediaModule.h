#pragma once

#include <QString>

namespace bw {

class MediaDecoders;

// Video and PDF decoding live in a module of their own, loaded the first time a document shows a
// video or a PDF: libav's codecs and Qt PDF are over a hundred libraries, which programs that
// never meet media (the file manager's thumbnailer above all) would otherwise load at every start.
namespace MediaModule {

// Where this program looks for the module: a program of the build tree takes the build's module,
// an installed one only the module installed with it, never a build folder named at build time.
QString path();

// The module's decoders, loaded once; null when the module is missing or unusable, which callers
// answer as they answer an unreadable file.
MediaDecoders* decoders();

} // namespace MediaModule

} // namespace bw
