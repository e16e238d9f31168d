/*
 * Puts media into the document at a given place or at the selection. Bytes go straight to
 * insertBytes, while files, whether chosen or handed in, first pass through the reader and arrive
 * there by its callback. insertBytes adds to the pending media of a TextBundle; for any other
 * document it offers a conversion and hands over linkMedia as the callback. The text may change
 * while a file is read, so a location travels with the revision it belongs to and is moved along
 * before use.
 */
#include "editor/media/MediaInsertion.h"

#include "commands/InsertionCommands.h"
#include "document/files/BundleAssets.h"
#include "editor/media/BundleConversion.h"
#include "editor/media/MediaFiles.h"
#include "editor/media/MediaSurface.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace bw {

namespace {

// Builds the form QFileDialog takes apart again, such as "PDF (*.pdf)".
QString filter(const QString& title, const QStringList& patterns)
{
    return QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' ')));
}

// Pictures, videos, recordings and PDFs, as the system's MIME database knows their names.
QStringList mediaFilters()
{
    QStringList pictures, videos, recordings;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        const QString name = type.name();
        if (name.startsWith(QLatin1String("image/")))
            pictures += type.globPatterns();
        else if (name.startsWith(QLatin1String("video/")))
            videos += type.globPatterns();
        else if (name.startsWith(QLatin1String("audio/")))
            recordings += type.globPatterns();
    }
    const QStringList pdf = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).globPatterns();
    // Several MIME types can share a pattern, which would otherwise be listed more than once.
    for (QStringList* patterns : {&pictures, &videos, &recordings}) {
        patterns->removeDuplicates();
        patterns->sort();
    }
    // The chooser starts with the first filter, so that one joins all the kinds.
    return {filter(QStringLiteral("Media"), pictures + videos + recordings + pdf),
        filter(QStringLiteral("Pictures"), pictures), filter(QStringLiteral("Videos"), videos),
        filter(QStringLiteral("Recordings"), recordings), filter(QStringLiteral("PDF"), pdf)};
}

} // namespace

MediaInsertion::FileReader MediaInsertion::workerReader()
{
    return [](const QString& path, qint64 limit, std::function<void(MediaFiles::Read)> done) {
        // The watcher belongs to the calling thread, so done runs there, from its event loop, and
        // may touch the editor.
        auto* watcher = new QFutureWatcher<MediaFiles::Read>;
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
            done(watcher->result());
            // Deleted later because this runs inside the watcher's own signal.
            watcher->deleteLater();
        });
        // Set after connecting, so that a read that ends at once is not missed.
        watcher->setFuture(QtConcurrent::run([path, limit] { return MediaFiles::read(path, limit); }));
    };
}

// Without a reader from the caller, files are read on a worker thread.
MediaInsertion::MediaInsertion(MediaSurface& surface, CopiedMedia::Stores stores, MediaLimits limits, FileReader reader)
    : m_surface(surface)
    , m_stores(stores)
    , m_limits(limits)
    , m_reader(reader ? std::move(reader) : workerReader())
{
}

bool MediaInsertion::insertImage(const QByteArray& data, const QString& ext, const QString& base,
    std::optional<qsizetype> at, const std::optional<QUrl>& source)
{
    if (!m_surface.hasTextView())
        return false;
    // Empty data with a local source stands for a file still to be read, the form in which
    // ClipboardMedia::image answers a media file. The true below says only that the request was
    // taken up: a refusal is reported separately, perhaps after this has returned.
    if (data.isEmpty() && source && source->isLocalFile())
        insertFile(source->toLocalFile(), at);
    else
        insertBytes(data, ext, base, at, source);
    return true;
}

void MediaInsertion::insertBytes(const QByteArray& data, const QString& ext, const QString& base,
    std::optional<qsizetype> at, const std::optional<QUrl>& source)
{
    const std::shared_ptr<BundleAssets> assets = m_surface.assets();
    if (!assets) {
        m_surface.beep();
        return;
    }
    // Bytes from the clipboard have not passed the reader's limit, so the size is checked here for
    // both ways in.
    if (data.size() > m_limits.itemBytes) {
        refuse(QStringLiteral("The media file is larger than the %1 a media file may have.")
                   .arg(MediaFiles::limitText(m_limits.itemBytes)));
        return;
    }
    if (!MediaFiles::isPlainExtension(ext)) {
        refuse(QStringLiteral("The media file needs an extension of letters and digits, such as “png”."));
        return;
    }
    const QString text = m_surface.text();
    // A given location becomes an empty range, and without one the selection is used. A location
    // of 50 in a text of 30 becomes 30.
    const TextRange range = at ? TextRange{std::clamp<qsizetype>(*at, 0, text.size()), 0} : m_surface.selectedRange();
    const std::optional<QUrl> document = m_surface.documentURL();
    if (document && MediaFiles::isBundle(document->toLocalFile())) {
        insertIntoBundle(*document, *assets, data, ext, base, range, source);
        return;
    }
    QWidget* window = m_surface.window();
    if (!window) {
        m_surface.beep();
        return;
    }
    // The name the media take in a TextBundle of their own.
    const QString link = BundleAssets().add(data, BundleAssets::fileBase(base), ext);
    // The BundleAssets above only supplies the name and is then gone; the bytes travel in the
    // conversion. The link goes into a copy of the text, so the open document is unchanged so far.
    const TextReplacement insertion = MarkdownCommands::pictureInsertion(link, text, range);
    QString newText = text;
    newText.replace(insertion.range.location, insertion.range.length, insertion.replacement);
    // The caret ends up behind the link: an insertion of 25 characters at 10 puts it at 35.
    const MediaConversion conversion{window, document, newText, QFileInfo(link).fileName(), data,
        insertion.range.location + insertion.replacement.size()};
    // The callback may run after this object is gone, so it holds a guarded pointer and its own
    // copies of the values.
    const QPointer<MediaInsertion> self(this);
    BundleConversion::offer(conversion, [self, data, ext, base, source, range] {
        if (self)
            self->linkMedia(data, ext, base, source, range);
    });
}

void MediaInsertion::insertIntoBundle(const QUrl& document, BundleAssets& assets, const QByteArray& data,
    const QString& ext, const QString& base, TextRange range, const std::optional<QUrl>& source)
{
    const QString link = assets.add(data, BundleAssets::fileBase(base), ext);
    // Before the text changes, so that the restyle the insertion sets off finds the media.
    const QUrl asset = QUrl::fromLocalFile(QDir(document.toLocalFile()).filePath(link));
    // Live media are registered by the URL of their source file, everything else by its bytes.
    if (source && MediaStore::isLive(*source))
        m_stores.media.addPending(asset, *source);
    else
        m_stores.pictures.registerPicture(data, asset);
    const TextReplacement insertion = MarkdownCommands::pictureInsertion(link, m_surface.text(), range);
    m_surface.replace(insertion.range, insertion.replacement);
}

void MediaInsertion::linkMedia(
    const QByteArray& data, const QString& ext, const QString& base, const std::optional<QUrl>& file, TextRange at)
{
    // Asked for again rather than carried along, since the view or the document's file may have
    // changed before the callback runs.
    const std::optional<QUrl> document = m_surface.documentURL();
    if (!m_surface.hasTextView() || !document) {
        m_surface.beep();
        return;
    }
    const QString folder = QFileInfo(document->toLocalFile()).absolutePath();
    // Media that have a file are linked where they lie; only bytes without one are written beside
    // the document.
    std::optional<QString> media = file ? std::optional(file->toLocalFile()) : std::nullopt;
    if (!media) {
        QString failure;
        media = MediaFiles::writeBeside(folder, base, ext, data, &failure);
        if (!media) {
            refuse(failure);
            return;
        }
    }
    const QString text = m_surface.text();
    // The range was taken from an earlier text, so both ends are kept inside the current one:
    // location 20 and length 10 in a text of 25 become 20 and 5.
    const qsizetype location = std::clamp<qsizetype>(at.location, 0, text.size());
    const TextRange range{location, std::clamp<qsizetype>(at.length, 0, text.size() - location)};
    const TextReplacement insertion
        = MarkdownCommands::pictureInsertion(BundleConversion::relativePath(*media, folder), text, range);
    m_surface.replace(insertion.range, insertion.replacement);
}

void MediaInsertion::insertMedia()
{
    QWidget* window = m_surface.hasTextView() ? m_surface.window() : nullptr;
    if (!window)
        return;
    // Location and revision are taken together before the panel opens, because the text may change
    // while it is open and a location means nothing without its revision.
    const qsizetype location = m_surface.selectedRange().location;
    const quint64 revision = m_surface.revision();
    auto* panel = new QFileDialog(window);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(mediaFilters());
    panel->setWindowTitle(QStringLiteral("Choose a picture, video, recording or PDF."));
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Insert"));
    panel->setWindowModality(Qt::WindowModal);
    // The panel deletes itself when closed, so no pointer to it is kept.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // With this object as the context, the connection ends when the object does.
    connect(panel, &QFileDialog::fileSelected, this, [this, location, revision](const QString& path) {
        if (path.isEmpty())
            return;
        m_surface.focusTextView();
        readAndInsert(path, location, revision);
    });
    panel->open();
}

void MediaInsertion::insertFile(const QString& path, std::optional<qsizetype> at)
{
    // The revision is the current one, so the location must be a position in the text as it is at
    // this call.
    readAndInsert(path, at, m_surface.revision());
}

void MediaInsertion::readAndInsert(const QString& path, std::optional<qsizetype> at, quint64 revision)
{
    // The reader may call back long after this returns, when the object or its text view is gone;
    // the result is then dropped.
    const QPointer<MediaInsertion> self(this);
    m_reader(path, m_limits.itemBytes, [self, path, at, revision](MediaFiles::Read read) {
        if (!self || !self->m_surface.hasTextView())
            return;
        if (!read.bytes) {
            self->refuse(read.failure);
            return;
        }
        const QFileInfo info(path);
        // Without a location this stays empty, and insertBytes takes the selection as it is when
        // the read ends.
        const std::optional<qsizetype> location = at ? std::optional(self->followed(*at, revision)) : std::nullopt;
        // The file goes along as the source, so that a plain document can link to it instead of
        // writing a copy.
        self->insertBytes(
            *read.bytes, info.suffix().toLower(), info.completeBaseName(), location, QUrl::fromLocalFile(path));
    });
}

qsizetype MediaInsertion::followed(qsizetype at, quint64 revision) const
{
    // Without the changes the location can only be kept within the text, as it is when it goes in.
    const auto changes = m_surface.changesSince(revision);
    if (!changes)
        return at;
    // Each change starts from the position the one before it gave, so the order of the changes
    // matters.
    for (const TextChange& change : *changes)
        at = change.movedPosition(at);
    return at;
}

void MediaInsertion::refuse(const QString& reason)
{
    BundleConversion::report(reason, m_surface.window());
}

} // namespace bw
