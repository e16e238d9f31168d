/*
 * Follows media through copy and paste: destinations finds the links in a text, gather collects
 * the bytes of the bundle assets they name, encode and decode carry them as CBOR, and place
 * rewrites the links for the document pasted into. gather and place return nothing when there is
 * nothing to carry or the text can stand as it is, and decode returns nothing for data it rejects.
 * Assets can be pending in memory or saved in a bundle, and the tests cover both. The last test
 * runs the whole path between two editors over the real clipboard.
 */
#include "MediaFakes.h"

#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/media/CopiedMedia.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace bw {
namespace {

using namespace test;

// Joins a temporary folder with the picture and media stores that place fills. Tests name files
// relative to the folder, and it is removed together with this object.
struct Media {
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Hands out the stores held in styling, so that a test can look up there what place has
    // registered.
    CopiedMedia::Stores stores() { return {styling.pictures, styling.media}; }
    // Forwards to CopiedMedia::place with this object's stores. Tests pass assets only when the
    // target is a bundle, and no target at all for an untitled document.
    std::optional<QString> place(const QString& text, const QVariantMap& payload, const std::optional<QUrl>& target,
        const std::shared_ptr<BundleAssets>& assets = nullptr)
    {
        return CopiedMedia::place(text, payload, target, assets, stores());
    }

    QTemporaryDir dir;
    StylingStores styling;
};

// Builds the map in the shape gather returns. The source key is left out, not left empty, when the
// copy comes from an untitled document.
QVariantMap payload(const QVariantMap& media, const std::optional<QString>& source = std::nullopt)
{
    QVariantMap map{{QStringLiteral("media"), media}};
    if (source)
        map.insert(QStringLiteral("source"), *source);
    return map;
}

// A missing payload gives an empty map, so a comparison fails with a readable message instead of
// reading an empty optional.
QVariantMap mediaOf(const std::optional<QVariantMap>& payload)
{
    return payload ? payload->value(QStringLiteral("media")).toMap() : QVariantMap();
}

TEST(CopiedMedia, DestinationsAreFoundInsideAngleBracketsAndAfterSpaces)
{
    // The links try angle brackets, a space before the destination and a title after it. None of
    // these belongs to the destination, while %20 stays encoded as written.
    const QString text = QStringLiteral("![a](<assets/My%20Photo.png>) [b]( notes.md) ![](assets/x.png \"t\")");
    const auto found = CopiedMedia::destinations(text);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].second, QStringLiteral("assets/My%20Photo.png"));
    // The range must cover exactly the returned text, without the brackets, so that replacing it
    // leaves the rest of the link whole.
    EXPECT_EQ(text.mid(found[0].first.location, found[0].first.length), found[0].second);
    EXPECT_EQ(found[1].second, QStringLiteral("notes.md"));
    EXPECT_EQ(found[2].second, QStringLiteral("assets/x.png"));
}

TEST(CopiedMedia, GatherCarriesPendingAndSavedAssetsOfTheirOwnBundleOnly)
{
    Media m;
    writeFile(m.path("Source.textbundle/assets/My Photo.png"), "photo");
    writeFile(m.path("Source.textbundle/assets/x.png"), "saved x");
    // Pending assets are keyed by bare file name, without the assets/ that the links carry.
    const std::map<QString, QByteArray> waiting{{QStringLiteral("new.png"), "pending"}};
    const auto bundle = std::optional(m.url("Source.textbundle"));

    // A web address, a wiki link, a picture in another folder and a link to a note name no asset
    // of the bundle, so there is no payload at all.
    EXPECT_FALSE(CopiedMedia::gather(
        QStringLiteral("![](https://a.example/p.png) [[Wiki]] ![](pics/x.png) [n](x.md)"), bundle, waiting));

    // x.png is linked twice and carried once. The keys keep the spelling of the link, as in
    // assets/My%20Photo.png, although the file on disk has a space in its name.
    const auto fromBundle = CopiedMedia::gather(
        QStringLiteral("![](<assets/My%20Photo.png>) ![](assets/new.png) ![](assets/x.png) ![](assets/x.png)"), bundle,
        waiting);
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(mediaOf(fromBundle),
        (QVariantMap{{QStringLiteral("assets/My%20Photo.png"), QByteArray("photo")},
            {QStringLiteral("assets/new.png"), QByteArray("pending")},
            {QStringLiteral("assets/x.png"), QByteArray("saved x")}}));
    EXPECT_EQ(fromBundle->value(QStringLiteral("source")).toString(), m.path("Source.textbundle"));

    // Without a bundle only the pending asset can be found: assets/x.png has no folder to be read
    // from and is left out.
    const auto untitled
        = CopiedMedia::gather(QStringLiteral("![](assets/new.png) ![](assets/x.png)"), std::nullopt, waiting);
    ASSERT_TRUE(untitled);
    EXPECT_EQ(mediaOf(untitled), (QVariantMap{{QStringLiteral("assets/new.png"), QByteArray("pending")}}));
    EXPECT_FALSE(untitled->contains(QStringLiteral("source")));
}

TEST(CopiedMedia, NamesThatLeaveTheAssetsFolderNeverReachThePayload)
{
    Media m;
    // These files lie where the destinations below would lead once decoded: two levels up, one
    // level up, in a subfolder, and under a name with a backslash. A destination is therefore
    // turned down for its name and not because its file is missing.
    writeFile(m.path("secret.txt"), "secret");
    writeFile(m.path("Source.textbundle/secret.txt"), "bundle secret");
    writeFile(m.path("Source.textbundle/assets/a/b.png"), "nested");
    writeFile(m.path("Source.textbundle/assets/a\\b.png"), "backslash");
    // The name of this one is harmless, but the link leads to the secret file outside the bundle.
    ASSERT_TRUE(QFile::link(m.path("secret.txt"), m.path("Source.textbundle/assets/link.png")));
    // A pending asset really is called "..", so assets/.. has to be rejected by name even though a
    // lookup would find it.
    const std::map<QString, QByteArray> waiting{{QStringLiteral(".."), "dots"}};

    for (const char* destination :
        {"assets/..%2F..%2Fsecret.txt", "assets/..%2Fsecret.txt", "assets/link.png", "assets/..", "assets/a%2Fb.png",
            "assets/a/b.png", "assets/a%5Cb.png", "assets/a\\b.png", "assets/x.p%2Fng", "assets/%FF.png"}) {
        const QString text = QStringLiteral("![](%1)").arg(QString::fromUtf8(destination));
        EXPECT_FALSE(CopiedMedia::gather(text, m.url("Source.textbundle"), waiting)) << destination;
    }
}

TEST(CopiedMedia, GatherKeepsWithinTheLimits)
{
    Media m;
    writeFile(m.path("S.textbundle/assets/big.mov"), QByteArray(11, 'v'));
    writeFile(m.path("S.textbundle/assets/a.png"), QByteArray(6, 'a'));
    writeFile(m.path("S.textbundle/assets/b.png"), QByteArray(6, 'b'));
    writeFile(m.path("S.textbundle/assets/c.png"), QByteArray(1, 'c'));
    writeFile(m.path("S.textbundle/assets/d.png"), QByteArray(1, 'd'));
    // At most 10 bytes for an item, 11 for the payload and 2 entries.
    const MediaLimits limits{10, 11, 2};

    const auto gathered = CopiedMedia::gather(
        QStringLiteral("![](assets/big.mov) ![](assets/a.png) ![](assets/b.png) ![](assets/c.png) ![](assets/d.png)"),
        m.url("S.textbundle"), {}, limits);
    // big.mov has 11 bytes and is over the item limit. a.png brings the total to 6, and b.png
    // would make it 12, so it is skipped. c.png still fits at 7, which shows that a skipped item
    // does not end the search, and d.png would be a third entry.
    EXPECT_EQ(mediaOf(gathered),
        (QVariantMap{{QStringLiteral("assets/a.png"), QByteArray(6, 'a')},
            {QStringLiteral("assets/c.png"), QByteArray(1, 'c')}}));
}

TEST(CopiedMedia, PlaceFollowsTheTargetDocument)
{
    Media m;
    writeFile(m.path("Source.textbundle/assets/x.png"), "x bytes");
    writeFile(m.path("My Docs/Source.textbundle/assets/y.png"), "y bytes");
    const QString source = m.path("Source.textbundle");
    const QVariantMap fromSource = payload({{QStringLiteral("assets/x.png"), QByteArray("x bytes")}}, source);
    const QString text = QStringLiteral("See ![](assets/x.png) and ![again](assets/x.png)");

    // The asset still lies in the source bundle, so both links are pointed into it and no copy
    // appears beside the target.
    EXPECT_EQ(m.place(text, fromSource, m.url("Other.md")),
        QStringLiteral("See ![](Source.textbundle/assets/x.png) and ![again](Source.textbundle/assets/x.png)"));
    EXPECT_FALSE(QFileInfo::exists(m.path("x.png")));

    // An untitled target has no folder to be relative to, so the links become absolute paths.
    EXPECT_EQ(m.place(text, fromSource, std::nullopt),
        QStringLiteral("See ![](%1) and ![again](%1)").arg(m.path("Source.textbundle/assets/x.png")));
    const QVariantMap spaced
        = payload({{QStringLiteral("assets/y.png"), QByteArray("y bytes")}}, m.path("My Docs/Source.textbundle"));
    EXPECT_EQ(m.place(QStringLiteral("![](assets/y.png)"), spaced, std::nullopt),
        QStringLiteral("![](%1)").arg(m.path("My%20Docs/Source.textbundle/assets/y.png")));

    // Pasting back into the source bundle changes nothing. The trailing slash checks that the two
    // paths are compared as the same folder however they are written.
    EXPECT_FALSE(m.place(text, fromSource, QUrl::fromLocalFile(source + QStringLiteral("/"))));
    EXPECT_FALSE(m.place(text, payload({}, source), m.url("Other.md")));
    // The map comes from the clipboard, so a media value of the wrong type has to be tolerated.
    EXPECT_FALSE(m.place(text, QVariantMap{{QStringLiteral("media"), QStringLiteral("not a map")}}, m.url("Other.md")));
}

TEST(CopiedMedia, UntitledCopiesAreWrittenBesideAPlainTargetAndLeftAloneInAnUntitledOne)
{
    Media m;
    const QVariantMap untitled = payload({{QStringLiteral("assets/image.png"), QByteArray("pasted")}});
    const QString text = QStringLiteral("![](assets/image.png)");

    // There is neither a source bundle to link to nor a target folder to write in, so the text is
    // left alone.
    EXPECT_FALSE(m.place(text, untitled, std::nullopt));
    EXPECT_EQ(m.place(text, untitled, m.url("Plain.md")), QStringLiteral("![](image.png)"));
    EXPECT_EQ(readFile(m.path("image.png")), "pasted");
    // A second paste does not overwrite the first file or reuse it, though the bytes are equal.
    // The new name has a space before its counter, which the link shows as %20.
    EXPECT_EQ(m.place(text, untitled, m.url("Plain.md")), QStringLiteral("![](image%202.png)"));
    EXPECT_EQ(readFile(m.path("image.png")), "pasted");
}

TEST(CopiedMedia, PastingIntoAnotherBundleRenamesTakenNamesAndKeepsIdenticalPendingMedia)
{
    Media m;
    writeFile(m.path("Source.textbundle/assets/x.mov"), "movie");
    const QVariantMap copied
        = payload({{QStringLiteral("assets/x.png"), pngBytes()}, {QStringLiteral("assets/x.mov"), QByteArray("movie")}},
            m.path("Source.textbundle"));
    auto assets = std::make_shared<BundleAssets>();
    // Marks both names as taken in the target without giving any bytes for them.
    assets->noteExisting({QStringLiteral("x.png"), QStringLiteral("x.mov")});

    // The counter belongs to the full file name, so picture and movie both get -2. In a bundle it
    // follows a hyphen, unlike the space used beside a plain file.
    EXPECT_EQ(
        m.place(QStringLiteral("![](assets/x.png) ![](assets/x.mov)"), copied, m.url("Target.textbundle"), assets),
        QStringLiteral("![](assets/x-2.png) ![](assets/x-2.mov)"));
    EXPECT_EQ(assets->added().at(QStringLiteral("x-2.png")), pngBytes());
    // The test puts no file at these target addresses, so the stores have to answer for them: the
    // picture store with an image, the media store with the movie in the source bundle.
    EXPECT_TRUE(m.styling.pictures.image(m.url("Target.textbundle/assets/x-2.png")).has_value());
    EXPECT_EQ(m.styling.media.playableURL(m.url("Target.textbundle/assets/x-2.mov")),
        m.url("Source.textbundle/assets/x.mov"));

    auto same = std::make_shared<BundleAssets>();
    // The target already holds these bytes as pending x.png, so the link is right as it stands and
    // no x-2.png is made.
    same->add("x bytes", QStringLiteral("x"), QStringLiteral("png"));
    EXPECT_FALSE(m.place(QStringLiteral("![](assets/x.png)"),
        payload({{QStringLiteral("assets/x.png"), QByteArray("x bytes")}}), m.url("Target.textbundle"), same));
}

TEST(CopiedMedia, ASourceThatIsNoBundleIsNeverLookedIn)
{
    Media m;
    // Both folders hold an asset with the right name and bytes, so only the check of the source
    // itself can keep place from linking to it.
    writeFile(m.path("Folder/assets/x.png"), "x bytes");
    writeFile(m.path("Other.textbundle/assets/x.png"), "x bytes");
    const QVariantMap media{{QStringLiteral("assets/x.png"), QByteArray("x bytes")}};

    // The root and a plain folder are no bundles, one bundle is named by a relative path and one
    // does not exist. With an untitled target nothing can be written either, so a result could
    // only come from trusting the source.
    for (const QString& source :
        {QStringLiteral("/"), m.path("Folder"), QStringLiteral("Other.textbundle"), m.path("Missing.textbundle")})
        EXPECT_FALSE(m.place(QStringLiteral("![](assets/x.png)"), payload(media, source), std::nullopt))
            << qPrintable(source);
}

TEST(CopiedMedia, CraftedPayloadsWriteNothingOutsideAndKeepWithinTheLimits)
{
    Media m;
    // The target sits one folder down, so that a name climbing out of docs with one ".." would
    // leave a trace in the temporary folder, which is listed below.
    QDir().mkpath(m.path("docs"));
    const QVariantMap crafted = payload({{QStringLiteral("assets/..%2F..%2Fevil.png"), QByteArray("evil")},
        {QStringLiteral("assets/a%2Fb.png"), QByteArray("evil")},
        {QStringLiteral("assets/..%2Fx.sh"), QByteArray("evil")},
        {QStringLiteral("assets/x.p%20g"), QByteArray("evil")}});
    EXPECT_FALSE(m.place(QStringLiteral("![](assets/..%2F..%2Fevil.png)"), crafted, m.url("docs/Plain.md")));
    EXPECT_EQ(QDir(m.path("docs")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(QDir(m.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"docs"});

    // big.png is over the 10-byte item limit, so its link stays as it was. small.png is written
    // beside the target and its link loses assets/. One bad entry does not spoil the rest.
    const QVariantMap large = payload({{QStringLiteral("assets/big.png"), QByteArray(20, 'b')},
        {QStringLiteral("assets/small.png"), QByteArray(2, 's')}});
    EXPECT_EQ(CopiedMedia::place(QStringLiteral("![](assets/big.png) ![](assets/small.png)"), large, m.url("docs/P.md"),
                  nullptr, m.stores(), MediaLimits{10, 100, 10}),
        QStringLiteral("![](assets/big.png) ![](small.png)"));
}

TEST(CopiedMedia, PayloadRoundTripsThroughCborAndOversizedEntriesAreLeftOut)
{
    // The second value is three zero bytes, which would be lost if the data were handled as a C
    // string on the way.
    const QVariantMap original = payload({{QStringLiteral("assets/a.png"), QByteArray("aaaa")},
                                             {QStringLiteral("assets/My%20b.png"), QByteArray(3, '\0')}},
        QStringLiteral("/home/a/S.textbundle"));
    EXPECT_EQ(CopiedMedia::decode(CopiedMedia::encode(original)), original);

    // With 3 bytes to an item the four bytes of a.png are dropped and the three zero bytes stay.
    const QVariantMap limited = *CopiedMedia::decode(CopiedMedia::encode(original), MediaLimits{3, 100, 10});
    EXPECT_EQ(mediaOf(limited), (QVariantMap{{QStringLiteral("assets/My%20b.png"), QByteArray(3, '\0')}}));
    // With room for one entry the second is left out, and the payload is still accepted.
    EXPECT_EQ(mediaOf(*CopiedMedia::decode(CopiedMedia::encode(original), MediaLimits{10, 100, 1})).size(), 1);

    EXPECT_FALSE(CopiedMedia::decode("not cbor at all"));
    EXPECT_FALSE(CopiedMedia::decode(QCborValue(QStringLiteral("text")).toCbor()));
    const QVariantMap huge = payload({{QStringLiteral("assets/h.png"), QByteArray(2 * 1024 * 1024, 'h')}});
    // Two MiB against a payload limit of 10 bytes is rejected outright, instead of decoding to a
    // payload without media.
    EXPECT_FALSE(CopiedMedia::decode(CopiedMedia::encode(huge), MediaLimits{10, 10, 1}));
}

TEST(CopiedMedia, PastedNamesTooLongForTheBundleAreShortenedAndItStillSaves)
{
    Media m;
    const QString bundle = m.path("Target.textbundle");
    // 254 bytes: one more pasted under the same name would need 256 with its counter.
    const QString taken = QString(250, u'a') + QStringLiteral(".png");
    writeFile(bundle + QStringLiteral("/text.markdown"), "Target");
    writeFile(bundle + QStringLiteral("/assets/") + taken, "kept");
    MarkdownFile file = MarkdownFile::read(bundle);
    // Too long even without a counter: 300 letters and the extension make 304 bytes.
    const QString overLong = QString(300, u'b') + QStringLiteral(".png");
    const QVariantMap pasted = payload(
        {{QStringLiteral("assets/") + taken, pngBytes()}, {QStringLiteral("assets/") + overLong, pngBytes(Qt::blue)}});

    // file.assets is the same object that save uses later, so the pasted media reaches the disk
    // only if place has added it there.
    const auto text = m.place(QStringLiteral("![](assets/%1) ![](assets/%2)").arg(taken, overLong), pasted,
        QUrl::fromLocalFile(bundle), file.assets);

    ASSERT_TRUE(text);
    // Both names come out at 255 bytes, the usual limit for one file name: 249 letters and
    // "-2.png", or 251 letters and ".png". The letters are cut, never the counter or the
    // extension.
    const QString first = QString(249, u'a') + QStringLiteral("-2.png");
    const QString second = QString(251, u'b') + QStringLiteral(".png");
    EXPECT_EQ(*text, QStringLiteral("![](assets/%1) ![](assets/%2)").arg(first, second));
    // Saving is the real proof, since a name over the limit would be turned down by the file
    // system only at this point.
    EXPECT_NO_THROW(file.save(bundle, MarkdownFileType::textBundle()));
    // The asset that was there before keeps its bytes, as the pasted one went under the shortened
    // name.
    EXPECT_EQ(readFile(bundle + QStringLiteral("/assets/") + taken), "kept");
    EXPECT_EQ(readFile(bundle + QStringLiteral("/assets/") + first), pngBytes());
    EXPECT_EQ(readFile(bundle + QStringLiteral("/assets/") + second), pngBytes(Qt::blue));
}

// A payload of many one-byte entries, "assets/0.png" on, and a source path after them.
QByteArray manyEntries(int count)
{
    QByteArray data;
    QCborStreamWriter writer(&data);
    // The counts given to startMap are written ahead of the entries, so they must match the pairs
    // appended before endMap: media and source here, count below.
    writer.startMap(2);
    writer.append(QStringLiteral("media"));
    writer.startMap(count);
    for (int i = 0; i < count; ++i) {
        writer.append(QStringLiteral("assets/%1.png").arg(i));
        writer.append(QByteArray(1, 'x'));
    }
    writer.endMap();
    writer.append(QStringLiteral("source"));
    writer.append(QStringLiteral("/home/a/S.textbundle"));
    writer.endMap();
    return data;
}

TEST(CopiedMedia, DecodingStopsTakingEntriesAtTheLimitsAndStillReadsTheSource)
{
    // The encoded data is far longer than the 100 bytes allowed, yet it is not rejected. Entries
    // are taken until there are three and the others are passed over, which leaves the reader in
    // the right place for the source that follows.
    const auto decoded = CopiedMedia::decode(manyEntries(10000), MediaLimits{10, 100, 3});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(mediaOf(decoded).keys(),
        (QStringList{QStringLiteral("assets/0.png"), QStringLiteral("assets/1.png"), QStringLiteral("assets/2.png")}));
    EXPECT_EQ(decoded->value(QStringLiteral("source")), QStringLiteral("/home/a/S.textbundle"));
}

TEST(CopiedMedia, LengthsAreCheckedBeforeTheBytesAreTaken)
{
    // Opens the outer map and the media map by hand and ends after the key assets/a.png. Each case
    // adds only the value, so it can state a length that its bytes do not bear out.
    const QByteArray head = QByteArray::fromHex("a1") + QCborValue(QStringLiteral("media")).toCbor()
        + QByteArray::fromHex("a1") + QCborValue(QStringLiteral("assets/a.png")).toCbor();
    struct Case {
        const char* name;
        QByteArray value;
        // No value means that decode must fail, an empty one that the payload is accepted without
        // the entry, and any other that exactly these bytes are kept.
        std::optional<QByteArray> kept;
    };
    // The item limit is 10 bytes. The last case sends 6 and 6, each within the limit but 12
    // together, so the lengths of chunks have to be added up. The chunks "ab" and "c" join to
    // "abc".
    const Case cases[] = {
        {"a length past the end of the payload", QByteArray::fromHex("5a40000000") + "abc", std::nullopt},
        {"a length that fits", QByteArray::fromHex("43") + "abc", QByteArray("abc")},
        {"chunks within the item limit",
            QByteArray::fromHex("5f42") + "ab" + QByteArray::fromHex("41") + "c" + QByteArray::fromHex("ff"),
            QByteArray("abc")},
        {"chunks past the item limit",
            QByteArray::fromHex("5f46") + "abcdef" + QByteArray::fromHex("46") + "ghijkl" + QByteArray::fromHex("ff"),
            QByteArray()},
    };
    for (const Case& c : cases) {
        const auto decoded = CopiedMedia::decode(head + c.value, MediaLimits{10, 100, 3});
        if (!c.kept) {
            EXPECT_FALSE(decoded) << c.name;
            // A failed decode leaves nothing to look into, and the checks below read the result.
            continue;
        }
        ASSERT_TRUE(decoded) << c.name;
        const QVariantMap media = mediaOf(decoded);
        if (c.kept->isEmpty())
            EXPECT_TRUE(media.isEmpty()) << c.name;
        else
            EXPECT_EQ(media.value(QStringLiteral("assets/a.png")).toByteArray(), *c.kept) << c.name;
    }
}

// The most memory the process has held since the mark was reset, in kB; none where Linux does
// not tell.
std::optional<long> peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    // The label is six characters long and is cut off. stol then skips the blanks before the
    // number and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return std::nullopt;
}

bool resetPeak()
{
    // On Linux, writing 5 here sets the peak back to the memory held at present. The flush makes
    // the write happen before the stream is tested, so a refusal by the system is seen and the
    // test can be skipped.
    std::ofstream refs("/proc/self/clear_refs");
    return bool(refs << "5" << std::flush);
}

TEST(CopiedMedia, DecodingAPayloadOfTinyEntriesTakesNoMoreMemoryThanItKeeps)
{
#ifdef __has_feature
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's own allocations make the peak no measure of the decoder's";
#endif
#endif
    // Built before the mark is reset, so that the memory for the payload itself is not counted as
    // growth.
    const QByteArray data = manyEntries(400000);
    if (!resetPeak() || !peakKilobytes())
        GTEST_SKIP() << "this system does not report peak memory";
    // Read after the reset and before decoding, so the difference is what decode adds to the peak.
    const long before = *peakKilobytes();
    const auto decoded = CopiedMedia::decode(data);
    const long grown = *peakKilobytes() - before;
    ASSERT_TRUE(decoded);
    // Fewer entries are kept than the 400000 sent, which shows that the default limit was what
    // ended the collecting.
    EXPECT_EQ(mediaOf(decoded).size(), MediaLimits{}.entries);
    // Reading every entry into a map first took about twenty-five times the payload.
    EXPECT_LT(grown * 1024, data.size()) << grown << " kB for a payload of " << data.size() << " bytes";
}

TEST(CopiedMedia, ClipboardCarriesPendingMediaFromABundleEditorToAPlainFileEditor)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Source.textbundle/assets")));
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    EditorInputs bundleInputs;
    bundleInputs.fileURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Source.textbundle")));
    bundleInputs.assets = std::make_shared<BundleAssets>();
    EditorFixture source(QStringLiteral("Before\n"), false, bundleInputs);
    // Offset 7 is the end of "Before" and its newline.
    source.select(7);
    // The picture is inserted and the bundle is not saved, so the copy has to take its bytes from
    // the pending assets.
    ASSERT_TRUE(source.coordinator().insertImage(
        pngBytes(), QStringLiteral("png"), QStringLiteral("shot"), std::nullopt, std::nullopt));
    ASSERT_EQ(source.text(), QStringLiteral("Before\n\n![](assets/shot.png)\n"));

    source.select(0, source.text().size());
    // Stands for the copy command: the text and its media go on the clipboard side by side, the
    // media under its own type.
    const auto copied = source.coordinator().mediaForCopy(source.text());
    ASSERT_TRUE(copied);
    auto* data = new QMimeData;
    data->setText(source.text());
    data->setData(CopiedMedia::mediaType, CopiedMedia::encode(*copied));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);

    EditorInputs plainInputs;
    plainInputs.fileURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("elsewhere/Plain.md")));
    plainInputs.assets = std::make_shared<BundleAssets>();
    EditorFixture target(QStringLiteral("Start\n"), false, plainInputs);
    target.select(6);
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    const auto payload = CopiedMedia::decode(pasted->data(CopiedMedia::mediaType));
    ASSERT_TRUE(payload);
    EXPECT_TRUE(target.coordinator().pasteWithMedia(pasted->text(), *payload));

    // The link loses assets/ because the picture now lies beside Plain.md, under the name it had
    // in the bundle.
    EXPECT_EQ(target.text(), QStringLiteral("Start\nBefore\n\n![](shot.png)\n"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("elsewhere/shot.png"))), pngBytes());
    // One undo takes back the whole paste, rewritten link included. Only the text is checked
    // afterwards, not the file already written.
    target.view().undo();
    EXPECT_EQ(target.text(), QStringLiteral("Start\n"));
}

} // namespace
} // namespace bw
