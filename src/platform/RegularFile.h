#pragma once

class QFile;
class QString;

// Reading files that outside text names (picture links): such a path may name a FIFO, a device or
// a folder, and opening or reading one of those would block for good or never end.
namespace bw::RegularFile {

enum class Links { follow, refuse };

// Opens the file's path for reading when it names a regular file (a symbolic link as its last
// part is followed unless refused); otherwise the file stays closed and the answer is false.
bool open(QFile& file, Links links = Links::follow);

// A path that names the open file itself (its descriptor), for libraries that take only a path:
// whatever the link's path names by the time they open it, they read the checked file.
QString descriptorPath(const QFile& file);

} // namespace bw::RegularFile
