/*
 * Keeps one shared notifier and queues post() calls to its thread.
 */
#include "rendering/ImageStoreDidLoad.h"

#include <QCoreApplication>

namespace bw {

ImageStoreDidLoad& ImageStoreDidLoad::center()
{
    // Never deleted; moved to the application's thread when first used elsewhere, because queued
    // calls run on the receiver's thread.
    static ImageStoreDidLoad* const instance = [] {
        auto* made = new ImageStoreDidLoad;
        if (QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *instance;
}

void ImageStoreDidLoad::post(const QUrl& url)
{
    ImageStoreDidLoad& target = center();
    QMetaObject::invokeMethod(
        &target, [&target, url] { emit target.posted(url); }, Qt::QueuedConnection);
}

} // namespace bw
