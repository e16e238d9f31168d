// Any text a writer opens is parsed into blocks, and every edit reparses a region of it: the
// incremental result must equal a full parse, down to every node and every link reference
// definition.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/markdown/MarkdownDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <optional>
#include <utility>

using namespace bw;

namespace {

// Prints the text and its blocks to stderr, so that a failing input can be read without a
// debugger.
void describe(const MarkdownDocument& document)
{
    // Percent-encoding puts line breaks and control characters on one printable line; the space is
    // exempted to keep the words readable.
    std::fprintf(stderr, "text: %s\n", QString(document.text()).toUtf8().toPercentEncoding(" ").constData());
    for (const BlockRange& block : document.blockRanges())
        std::fprintf(stderr, "block kind %d at %lld length %lld, line offset %d\n", int(block.kind),
            (long long)block.utf16Range.location, (long long)block.utf16Range.length, block.lineOffset);
}

// Blocks must be non-empty, lie in the text and come in ascending order without overlap. Gaps
// between them are allowed, because only a start before the previous end fails.
void checkBlocks(const MarkdownDocument& document)
{
    // Printed before the checks, so the blocks are already on stderr when one of them fails.
    if (qEnvironmentVariableIsSet("BW_FUZZ_DESCRIBE"))
        describe(document);
    qsizetype previousEnd = 0;
    for (const BlockRange& block : document.blockRanges()) {
        if (block.utf16Range.length <= 0 || block.utf16Range.max() > document.text().size())
            fuzz::fail("block outside the text");
        // This also catches a negative location, because previousEnd starts at 0.
        if (block.utf16Range.location < previousEnd)
            fuzz::fail("blocks overlap");
        previousEnd = block.utf16Range.max();
    }
}

// Where a node lies in its document's text, or nothing when it has no range.
std::optional<std::pair<qsizetype, qsizetype>> extent(
    const MarkdownDocument& document, const MarkdownNode& node, int lineOffset)
{
    const auto range = node.sourceRange();
    if (!range)
        return std::nullopt;
    const auto start = document.lineIndex().offset(range->start.line + lineOffset, range->start.column);
    const auto end = document.lineIndex().offset(range->end.line + lineOffset, range->end.column);
    return std::pair{start.value_or(-1), end.value_or(-1)};
}

// Node by node: kind, place in the text, and where a link leads (which definition it took).
bool sameNodes(const MarkdownDocument& a, const MarkdownNode& x, int xOffset, const MarkdownDocument& b,
    const MarkdownNode& y, int yOffset)
{
    // The child counts are compared before the loop, so that child(i) exists on both sides. Each
    // side brings its own line offset, since the two documents may number the same node's lines
    // from different places.
    if (x.kind() != y.kind() || x.childCount() != y.childCount() || extent(a, x, xOffset) != extent(b, y, yOffset)
        || x.destination() != y.destination() || x.title() != y.title())
        return false;
    for (qsizetype i = 0; i < x.childCount(); ++i) {
        if (!sameNodes(a, x.child(i), xOffset, b, y.child(i), yOffset))
            return false;
    }
    return true;
}

void checkSame(const MarkdownDocument& incremental, const MarkdownDocument& full)
{
    const auto& a = incremental.blockRanges();
    const auto& b = full.blockRanges();
    // The loop below indexes both lists with one counter, so the counts must agree first.
    if (a.size() != b.size())
        fuzz::fail("incremental and full parse differ in block count");
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].utf16Range == b[i].utf16Range) || a[i].kind != b[i].kind)
            fuzz::fail("incremental and full parse differ in a block");
        if (a[i].lineOffset + (a[i].markup && a[i].markup->sourceRange() ? a[i].markup->sourceRange()->start.line : 0)
            != b[i].lineOffset
                + (b[i].markup && b[i].markup->sourceRange() ? b[i].markup->sourceRange()->start.line : 0))
            fuzz::fail("incremental and full parse place a block on different lines");
        if (!sameNodes(incremental, *a[i].markup, a[i].lineOffset, full, *b[i].markup, b[i].lineOffset))
            fuzz::fail("incremental and full parse differ in a node");
    }
    if (incremental.definitions() != full.definitions())
        fuzz::fail("incremental and full parse differ in the link reference definitions");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    FuzzedDataProvider provider(data, size);
    // The provider takes integers from the end of the input and strings from its front. Reordering
    // these calls changes what every saved input means.
    const auto at = provider.ConsumeIntegral<uint16_t>();
    const auto removed = provider.ConsumeIntegralInRange<uint16_t>(0, 64);
    const std::string insertedBytes = provider.ConsumeRandomLengthString(32);
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString text = fuzz::textFromBytes(rest.data(), rest.size());

    const MarkdownDocument document(text);
    checkBlocks(document);

    QString edited = text;
    // The modulus is one more than the size so that the end of the text can be hit: with 5
    // characters, 17 % 6 gives 5, an append. There the cut below shrinks to 0.
    const qsizetype location = text.isEmpty() ? 0 : at % (text.size() + 1);
    const qsizetype cut = std::min<qsizetype>(removed, text.size() - location);
    const QString inserted = QString::fromStdString(insertedBytes);
    edited.replace(location, cut, inserted);
    // The change gives the inserted range in the new text and the removed length in the old one,
    // both in UTF-16 units of the QString rather than in the bytes consumed.
    const MarkdownDocument updated = document.updated(edited, TextChange{{location, inserted.size()}, cut, 0, true});
    checkBlocks(updated);
    checkSame(updated, MarkdownDocument(edited));
    return 0;
}
