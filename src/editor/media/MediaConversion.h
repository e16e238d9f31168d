#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace bw {

// What one conversion of a plain document into a TextBundle carries from its question to the
// opened copy; nothing of it outlives the conversion.
struct MediaConversion {
    QPointer<QWidget> window;
    std::optional<QUrl> document;
    // The whole document text with the picture link in place.
    QString text;
    // The file name inside the assets folder, and its bytes.
    QString imageName;
    QByteArray imageData;
    // Just after the inserted link.
    qsizetype caret = 0;
};

} // namespace bw
