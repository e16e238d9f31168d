#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

class UserDefaults;

// The file manager's thumbnails of Markdown files, Fountain screenplays and TextBundles: the top
// page of the document, styled as the application styles it in the writer's type and theme.
namespace ThumbnailProvider {

struct Page {
    std::optional<QImage> image;
    // One line for stderr when there is no image.
    QString error;
};

// The size a page takes fitted inside size × size, enlarged or reduced, keeping its shape.
QSize fittedSize(QSize page, int size);

// The top page of the file, drawn straight at the size it is fitted to.
Page page(const QString& path, int size, const UserDefaults& settings, bool dark);

// The program: "-s SIZE INPUT OUTPUT.png". Answers its exit status; on failure one line went to
// stderr and no output file was made.
int run(const QStringList& arguments);

} // namespace ThumbnailProvider
} // namespace bw
