/*
 * Checks the generated benchmark documents from two sides: that a given size and seed yield a
 * fixed text, and that the text is varied enough to exercise the parsers and the styler. The first
 * tests compare generator output with itself, with stored digests and with size bounds, and hold
 * CorpusRequest to the generators it calls on. The last two parse a generated document and look
 * for its constructs in the result. For Markdown the styler has to run before the comment, thread
 * and footnote scans, as they take the code ranges it found.
 */
#include "corpus/CorpusRequest.h"
#include "corpus/FountainCorpus.h"
#include "corpus/MarkdownCorpus.h"

#include "document/CommentThreads.h"
#include "document/Footnotes.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownExtensions.h"
#include "rendering/MathRenderer.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace bw {
namespace {

// Keeps the first 16 hex digits, 8 of the 32 bytes of the SHA-256: short enough to read in a test,
// and still changed by practically any edit to the text.
std::string digest(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

// Gives false for an empty list, so an EXPECT_TRUE on it also fails when nothing was found at all.
template <typename Items, typename Test> bool any(const Items& items, Test test)
{
    return std::any_of(items.begin(), items.end(), test);
}

// Benchmark figures are compared across machines and over time, so the documents must not change
// by accident: a deliberate change to the generator updates these digests.
TEST(Corpus, GivesTheSameDocumentsOnEveryRunAndMachine)
{
    // Two calls in one run catch state carried over between calls; the stored digests below catch
    // a difference between runs or machines.
    EXPECT_EQ(MarkdownCorpus::generated(100'000), MarkdownCorpus::generated(100'000));
    EXPECT_EQ(FountainCorpus::generated(30), FountainCorpus::generated(30));
    EXPECT_EQ(digest(MarkdownCorpus::generated(10'000)), "fadb2941dae53276") << "markdown 10k";
    EXPECT_EQ(digest(FountainCorpus::generated(3)), "cc3887d3f29742b1") << "fountain 3";
}

TEST(Corpus, AnotherSeedDrawsAnotherDocumentOfTheSameKind)
{
    // Leaving the seed out must mean defaultSeed, or callers without a seed would drift from the
    // stored digests.
    EXPECT_EQ(MarkdownCorpus::generated(10'000, MarkdownCorpus::defaultSeed), MarkdownCorpus::generated(10'000));
    EXPECT_EQ(FountainCorpus::generated(3, FountainCorpus::defaultSeed), FountainCorpus::generated(3));
    const QString markdown = MarkdownCorpus::generated(10'000, 7);
    EXPECT_EQ(markdown, MarkdownCorpus::generated(10'000, 7));
    EXPECT_NE(markdown, MarkdownCorpus::generated(10'000, 8));
    EXPECT_NE(markdown, MarkdownCorpus::generated(10'000));
    EXPECT_LE(markdown.toUtf8().size(), 10'000);
    // The generator may stop short but not run over: for 10,000 bytes, 9,976 to 10,000 are
    // accepted.
    EXPECT_GE(markdown.toUtf8().size(), 10'000 - 24);
    EXPECT_TRUE(markdown.startsWith(u"---\ntitle: Benchmark corpus\n"));
    const QString screenplay = FountainCorpus::generated(3, 7);
    EXPECT_NE(screenplay, FountainCorpus::generated(3, 8));
    EXPECT_NE(screenplay, FountainCorpus::generated(3));
    EXPECT_TRUE(screenplay.startsWith(u"Title:\n"));
}

TEST(Corpus, MarkdownIsTheAskedSizeInUtf8Bytes)
{
    for (const qint64 bytes : {1'000, 4'000, 10'000, 100'000, 1'000'000}) {
        // QString::size() counts UTF-16 units, so the text is converted before measuring; a
        // character outside ASCII takes more bytes than units.
        const qint64 length = MarkdownCorpus::generated(bytes).toUtf8().size();
        EXPECT_LE(length, bytes);
        EXPECT_GE(length, bytes - 24) << bytes;
    }
    // A size below the front matter and title gives just them.
    EXPECT_EQ(MarkdownCorpus::generated(10), MarkdownCorpus::generated(40));
    EXPECT_TRUE(MarkdownCorpus::generated(10).startsWith(u"---\ntitle: Benchmark corpus\n"));
}

// About two kilobytes a page, as the screenplays the benchmarks were first measured on.
TEST(Corpus, ScreenplayGrowsWithItsPageCount)
{
    for (const int pages : {30, 120}) {
        // Integer division rounds down, so for 30 pages the bounds accept a total from 54,000 to
        // 69,029 bytes.
        const qint64 perPage = FountainCorpus::generated(pages).toUtf8().size() / pages;
        EXPECT_GE(perPage, 1800) << pages;
        EXPECT_LE(perPage, 2300) << pages;
    }
}

// The suffixes k and m stand for a thousand and a million, not for powers of two: 10k is 10,000
// bytes. For a screenplay the amount is a page count and takes no suffix.
TEST(Corpus, RequestsNameAKindAndAnAmount)
{
    EXPECT_EQ(CorpusRequest::generated(u"markdown", u"10k"), MarkdownCorpus::generated(10'000));
    EXPECT_EQ(CorpusRequest::generated(u"markdown", u"10K"), MarkdownCorpus::generated(10'000));
    EXPECT_EQ(CorpusRequest::generated(u"markdown", u"1m"), MarkdownCorpus::generated(1'000'000));
    EXPECT_EQ(CorpusRequest::generated(u"markdown", u"1500"), MarkdownCorpus::generated(1'500));
    EXPECT_EQ(CorpusRequest::generated(u"fountain", u"30"), FountainCorpus::generated(30));
    // Two amounts are well formed but too large: 2000m would be 2,000,000,000 bytes, and the long
    // run of nines does not fit in 64 bits. The last row has a good amount and an unknown kind.
    const struct {
        QStringView kind, amount;
    } refused[] = {{u"markdown", u""}, {u"markdown", u"k"}, {u"markdown", u"10x"}, {u"markdown", u"-5"},
        {u"markdown", u"0"}, {u"markdown", u"1.5k"}, {u"markdown", u"2000m"}, {u"markdown", u"99999999999999999999"},
        {u"fountain", u"3k"}, {u"fountain", u"0"}, {u"fountain", u"100001"}, {u"html", u"10k"}};
    for (const auto& request : refused)
        EXPECT_FALSE(CorpusRequest::generated(request.kind, request.amount))
            << request.kind.toString().toStdString() << " " << request.amount.toString().toStdString();
}

// Walks the tree depth first and appends to the list it is given, so one vector can gather the
// images of many blocks, however deep they are nested.
void collectImages(const MarkdownNode& node, std::vector<QString>& destinations)
{
    if (node.kind() == MarkdownNodeKind::image)
        destinations.push_back(node.destination().toString());
    for (const MarkdownNode& child : node.children())
        collectImages(child, destinations);
}

TEST(Corpus, MarkdownHoldsEveryConstruct)
{
    const QString text = MarkdownCorpus::generated(100'000);
    const MarkdownDocument document(text);
    AttributedText storage(text);
    StylingStores stores;
    MarkdownStyler styler(MarkdownTheme::make(TypeSettings{}, ColorTheme::light()), stores.context());
    const StylingResult result = styler.applyStyles(storage, document, std::nullopt);
    const TextRange whole{0, text.size()};

    std::set<BlockKind> kinds;
    std::vector<QString> pictures;
    for (const BlockRange& block : document.blockRanges()) {
        kinds.insert(block.kind);
        collectImages(*block.markup, pictures);
    }
    // Comparing whole sets works both ways: a kind the generator no longer writes fails, and so
    // does one it writes that is not listed here.
    EXPECT_EQ(kinds,
        (std::set{BlockKind::frontMatter, BlockKind::heading, BlockKind::paragraph, BlockKind::codeBlock,
            BlockKind::blockquote, BlockKind::list, BlockKind::thematicBreak, BlockKind::htmlBlock, BlockKind::table}));
    EXPECT_TRUE(any(pictures, [](const QString& url) { return url.startsWith(u"assets/picture-"); }));

    const auto comments = MarkdownExtensions::comments(text, whole, result.codeRanges.toVector());
    // Both comment syntaxes come back in one list, so the opener at the start of the full range
    // tells them apart.
    for (const QStringView opener : {u"%%", u"<!--"})
        EXPECT_TRUE(any(comments, [&](const auto& c) {
            return QStringView(text).mid(c.full.location).startsWith(opener);
        })) << opener.toString().toStdString();

    const auto threads = CommentThreads::threads(text, whole, result.codeRanges.toVector());
    // The size is tested first, so entries[1] is not read from a shorter thread. Only the reply
    // must be signed and dated.
    const auto answered = [](const CommentThreads::Thread& t) {
        return t.entries.size() == 2 && t.entries[1].author && t.entries[1].date;
    };
    // A thread without words starts at a bare comment and so has a first entry. One with words may
    // have none, which is why the words are tested before entries[0] is read.
    EXPECT_TRUE(any(threads, [](const auto& t) { return !t.words && !t.entries[0].author; })) << "unsigned comment";
    EXPECT_TRUE(any(threads, [&](const auto& t) { return !t.words && answered(t); })) << "answered comment";
    EXPECT_TRUE(any(threads, [&](const auto& t) { return t.words && answered(t); })) << "answered thread";

    const auto footnotes = MarkdownExtensions::footnotes(text, whole, result.codeRanges.toVector());
    using Kind = MarkdownExtensions::Footnote::Kind;
    for (const Kind kind : {Kind::reference, Kind::definition, Kind::inlineNote})
        EXPECT_TRUE(any(footnotes, [&](const auto& f) { return f.kind == kind; })) << int(kind);

    // The URL scheme marks a formula. Inline ones are looked for in result.math, display ones in
    // result.images.
    const auto isFormula = [](const auto& placement) { return placement.url.scheme() == MathRenderer::scheme; };
    EXPECT_TRUE(any(result.math, isFormula)) << "inline formula";
    EXPECT_TRUE(any(result.images, isFormula)) << "display formula";
    EXPECT_FALSE(result.tableRules.empty());
    // Callouts and plain quotes share one list, and the presence of a quoteBar tells a quote from
    // a callout.
    EXPECT_TRUE(any(result.callouts, [](const CalloutBox& box) { return !box.quoteBar; })) << "callout";
    EXPECT_TRUE(any(result.callouts, [](const CalloutBox& box) { return box.quoteBar.has_value(); })) << "quote";
    EXPECT_TRUE(any(result.checkboxes, [](const Checkbox& box) { return box.checked; }));
    EXPECT_TRUE(any(result.checkboxes, [](const Checkbox& box) { return !box.checked; }));
    EXPECT_FALSE(result.thematicBreaks.empty());
}

TEST(Corpus, ScreenplayHoldsEveryElement)
{
    const QString text = FountainCorpus::generated(30);
    const MarkdownDocument document(text, true);
    // Ends the test if the text was not read as a screenplay, since the next line dereferences the
    // result.
    ASSERT_TRUE(document.screenplay());
    const Screenplay& screenplay = *document.screenplay();

    using Kind = Screenplay::Element::Kind;
    std::set<Kind> kinds;
    for (const auto& element : screenplay.elements)
        kinds.insert(element.kind);
    EXPECT_EQ(kinds,
        (std::set{Kind::section, Kind::titleKey, Kind::titleValue, Kind::sceneHeading, Kind::action, Kind::character,
            Kind::parenthetical, Kind::dialogue, Kind::lyric, Kind::transition, Kind::centered, Kind::synopsis,
            Kind::pageBreak, Kind::boneyard, Kind::blank}));
    EXPECT_TRUE(any(screenplay.elements, [](const auto& e) { return e.isDual; })) << "dual dialogue";
    EXPECT_TRUE(any(screenplay.elements, [](const auto& e) { return e.sceneNumber.has_value(); })) << "scene number";
    EXPECT_FALSE(screenplay.boneyards.empty());
    // Notes and emphases are scanned from the text itself, not taken from the elements.
    EXPECT_FALSE(Screenplay::notes(text, TextRange{0, text.size()}).empty());
    EXPECT_FALSE(Screenplay::emphases(text, TextRange{0, text.size()}).empty());
}

} // namespace
} // namespace bw
