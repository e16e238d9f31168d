/*
 * Checks what ClipboardMedia reads from clipboard data: which picture image picks, when it refuses
 * a file, and which bytes payload accepts as copied media. image answers with a picture, with a
 * refusal text, or with neither, and then the copied text can be pasted. Local files are made in a
 * temporary folder. Payloads are either written by writePayload or put under mediaType as raw
 * bytes.
 */
#include "editor/media/ClipboardMedia.h"
#include "support/TestPictures.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bw {
namespace {

class ClipboardMediaTest : public ::testing::Test {
protected:
    // Returns the path of a new file in the test's folder. The file closes when the function
    // returns, so its bytes are written out before image is asked about it. A failed open is
    // recorded without stopping the test, because ASSERT_TRUE cannot be used in a function that
    // returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(ClipboardMediaTest, ImageTakesTheFirstMediaFileBeforeTextAndTextBeforePictureData)
{
    const QByteArray png = test::pngBytes(QSize(3, 2));
    const QString photo = write(QStringLiteral("Holiday.Photo.JPG"), "jpeg bytes");
    const QString notes = write(QStringLiteral("notes.txt"), "text");

    QMimeData copiedFile;
    // The text file comes first in the list and is passed over. The name is split at its last dot
    // and the extension lowercased, so Holiday.Photo.JPG gives Holiday.Photo and jpg.
    copiedFile.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(photo)});
    copiedFile.setText(QStringLiteral("Holiday.Photo.JPG"));
    const auto file = ClipboardMedia::image(copiedFile);
    ASSERT_TRUE(file.picture);
    // The file is named, not read: the insertion reads it off the window's thread.
    EXPECT_EQ(*file.picture,
        (PastedPicture{{}, QStringLiteral("jpg"), QStringLiteral("Holiday.Photo"), QUrl::fromLocalFile(photo)}));

    QMimeData webPage;
    webPage.setText(QStringLiteral("caption"));
    webPage.setHtml(QStringLiteral("<b>caption</b><img src='x.png'>"));
    webPage.setData(QStringLiteral("image/png"), png);
    EXPECT_FALSE(ClipboardMedia::image(webPage).picture);

    QMimeData pngData;
    pngData.setData(QStringLiteral("image/png"), png);
    EXPECT_EQ(ClipboardMedia::image(pngData).picture, (PastedPicture{png, "png", "image", std::nullopt}));

    QMimeData gifAndPng;
    // PNG is set first and GIF still wins, so the choice does not follow the order in which the
    // formats were added.
    gifAndPng.setData(QStringLiteral("image/png"), png);
    gifAndPng.setData(QStringLiteral("image/gif"), "GIF89a");
    EXPECT_EQ(ClipboardMedia::image(gifAndPng).picture->ext, "gif");

    QMimeData imageOnly;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Only a QImage is offered here, with no encoded bytes, so image has to encode it. Reading the
    // result back as PNG shows that the data matches the extension.
    imageOnly.setImageData(image);
    const auto encoded = ClipboardMedia::image(imageOnly).picture;
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->ext, "png");
    EXPECT_EQ(QImage::fromData(encoded->data, "PNG").size(), QSize(4, 4));

    QMimeData remote;
    // An address that is not a local file gives neither a picture nor a refusal.
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
    EXPECT_FALSE(ClipboardMedia::image(remote).picture);
    EXPECT_FALSE(ClipboardMedia::image(remote).refusal);
}

TEST_F(ClipboardMediaTest, FilesThatAreTooLargeOrNotRegularAreRefusedUnread)
{
    const QString sparse = folder.filePath(QStringLiteral("huge.mov"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize sets the length without the test writing any data, so a file one byte over the
        // limit is quick to make.
        ASSERT_TRUE(file.resize(ClipboardMedia::maximumItemBytes + 1));
    }
    const QString fifo = folder.filePath(QStringLiteral("pipe.png"));
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so code
    // that read either before checking its kind could hang this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = folder.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    const auto found = [](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The caption shows that a refusal is reported even when text was copied along with the
        // file.
        data.setText(QStringLiteral("caption"));
        return ClipboardMedia::image(data);
    };
    const struct {
        const QString& path;
        const char* refusal;
    } cases[] = {
        {sparse, "huge.mov"},
        {fifo, "not a regular file"},
        {device, "not a regular file"},
    };
    for (const auto& c : cases) {
        const auto refused = found(c.path);
        EXPECT_FALSE(refused.picture) << c.refusal;
        ASSERT_TRUE(refused.refusal) << c.refusal;
        EXPECT_TRUE(refused.refusal->contains(QString::fromUtf8(c.refusal))) << refused.refusal->toStdString();
    }
    // A file gone since it was copied leaves the text to be pasted.
    const auto missing = found(folder.filePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(missing.picture || missing.refusal);
}

TEST_F(ClipboardMediaTest, PayloadIsReadOnlyAsCopiedMediaWithinTheLimits)
{
    QMimeData written;
    const QVariantMap payload{
        {QStringLiteral("media"), QVariantMap{{QStringLiteral("assets/a.png"), QByteArray("png")}}}};
    ClipboardMedia::writePayload(written, payload);
    EXPECT_EQ(ClipboardMedia::payload(written), payload);

    // Small limits, so that a payload past them stays small enough for a test.
    const MediaLimits small{.itemBytes = 1024, .payloadBytes = 1024, .entries = 4};
    const auto payloadOf = [&small](const QByteArray& bytes) {
        QMimeData data;
        // The bytes go in as they are, so shapes can be tried that writePayload is not used to
        // make here.
        data.setData(ClipboardMedia::mediaType, bytes);
        return ClipboardMedia::payload(data, small);
    };
    QCborMap integerKeys;
    integerKeys.insert(1, QStringLiteral("x"));
    EXPECT_FALSE(payloadOf("\xbf\x61"));
    // The top level must be a map with text keys: an array and a map keyed by the integer 1 are
    // both turned away.
    EXPECT_FALSE(payloadOf(QCborValue(QCborArray{1, 2}).toCbor()));
    EXPECT_FALSE(payloadOf(QCborValue(integerKeys).toCbor()));
    QCborMap media;
    // Three MiB against a limit of 1024 bytes makes the payload fail as a whole, not just lose
    // this entry.
    media.insert(QStringLiteral("assets/big.png"), QByteArray(3 * 1024 * 1024, 'x'));
    QCborMap large;
    large.insert(QStringLiteral("media"), media);
    EXPECT_FALSE(payloadOf(QCborValue(large).toCbor()));
    EXPECT_FALSE(ClipboardMedia::payload(QMimeData()));
}

} // namespace
} // namespace bw
