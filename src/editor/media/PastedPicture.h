#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace bw {

// Media found on the clipboard or in a drop: the bytes, the lower-case extension, the base name for
// the new file, and the file it came from (none for picture data). A file's bytes are not read
// yet: the insertion reads them off the window's thread.
struct PastedPicture {
    QByteArray data;
    QString ext;
    QString base;
    std::optional<QUrl> source;
    friend bool operator==(const PastedPicture&, const PastedPicture&) = default;
};

} // namespace bw
