// Any text is styled in full with any caret and display switches: every range the styler hands
// to the views must lie in the text, and every inline element must come with its delimiters.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/MarkdownDocument.h"
#include "platform/AttributedText.h"
#include "platform/UserDefaults.h"
#include "styling/MarkdownStyler.h"
#include "styling/MarkdownTheme.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace bw;

namespace {

bool inside(TextRange range, qsizetype length)
{
    return range.location >= 0 && range.length >= 0 && range.max() <= length;
}

void checkRanges(const std::vector<TextRange>& ranges, qsizetype length, const char* what)
{
    for (const TextRange& range : ranges)
        if (!inside(range, length))
            fuzz::fail(what);
}

void check(const StylingResult& result, qsizetype length)
{
    checkRanges(result.hiddenRanges, length, "hidden range outside the text");
    checkRanges(result.codeRanges, length, "code range outside the text");
    checkRanges(result.codeBlockBackgrounds, length, "code background outside the text");
    checkRanges(result.thematicBreaks, length, "thematic break outside the text");
    for (const auto& [index, unit] : result.glyphSubstitutions)
        if (index < 0 || index >= length)
            fuzz::fail("substitution outside the text");
    for (const InlineElement& element : result.inlineElements) {
        if (!inside(element.fullRange, length) || !inside(element.contentRange, length))
            fuzz::fail("inline element outside the text");
        const TextRange open{element.fullRange.location, element.openDelimiterLength};
        const TextRange close{element.fullRange.max() - element.closeDelimiterLength, element.closeDelimiterLength};
        const auto& hidden = result.hiddenRanges;
        if (std::find(hidden.begin(), hidden.end(), open) == hidden.end())
            fuzz::fail("inline element without its opening delimiter");
        if (element.closeDelimiterLength > 0 && std::find(hidden.begin(), hidden.end(), close) == hidden.end())
            fuzz::fail("inline element without its closing delimiter");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static const bool settingsAside = [] {
        UserDefaults::setStorageDirectory(fuzz::scratchDirectory());
        return true;
    }();
    (void)settingsAside;

    FuzzedDataProvider provider(data, size);
    const uint8_t switches = provider.ConsumeIntegral<uint8_t>();
    const uint16_t caret = provider.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString text = fuzz::textFromBytes(rest.data(), rest.size());

    static const MarkdownTheme theme = MarkdownTheme::current(false);
    MarkdownStyler styler(theme);
    styler.showsMarkdown = switches & 1;
    styler.dimsUnfocusedBlocks = switches & 2;
    styler.hidesComments = switches & 4;
    const MarkdownDocument document(text, switches & 8);
    AttributedText storage(text);
    const std::optional<qsizetype> cursor
        = switches & 16 ? std::nullopt : std::optional<qsizetype>(caret % (text.size() + 1));
    const StylingResult result = styler.applyStyles(storage, document, cursor);
    if (storage.string() != text)
        fuzz::fail("styling changed the text");
    check(result, text.size());
    return 0;
}
