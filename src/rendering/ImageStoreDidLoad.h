#pragma once

#include <QObject>
#include <QUrl>

namespace bw {

// The "ImageStoreDidLoad" notification: a web picture has arrived or a media item's size has
// been learned. Always delivered on the GUI thread, with the link's URL.
class ImageStoreDidLoad final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* name = "ImageStoreDidLoad";

    static ImageStoreDidLoad& center();
    // From any thread.
    static void post(const QUrl& url);

signals:
    void posted(const QUrl& url);

private:
    ImageStoreDidLoad() = default;
};

} // namespace bw
