// Any text is styled in full with any caret and display switches: every range the styler hands
// to the views must lie in the text, and every inline element must come with its delimiters.
// With a switch set, a short text is also edited through the editor, headless, by a sequence of
// keys, commands, undo and redo: its styling must stay that of a full style, and undo must give
// the text back.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "support/EditSequence.h"

#include "document/markdown/MarkdownDocument.h"
#include "engine/HiddenMarkdown.h"
#include "platform/UserDefaults.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <QApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>

using namespace bw;

namespace {

// An empty range at the very end passes: location 5 with length 0 is inside a text of 5.
bool inside(TextRange range, qsizetype length)
{
    return range.location >= 0 && range.length >= 0 && range.max() <= length;
}

// Takes any container whose elements convert to TextRange; the message names the kind of range
// that failed.
template <typename Ranges> void checkRanges(const Ranges& ranges, qsizetype length, const char* what)
{
    for (const TextRange range : ranges)
        if (!inside(range, length))
            fuzz::fail(what);
}

// Checks the styler's raw output against the text length, before checkMap builds anything from it.
void check(const StylingResult& result, qsizetype length)
{
    checkRanges(result.hiddenRanges, length, "hidden range outside the text");
    checkRanges(result.codeRanges, length, "code range outside the text");
    checkRanges(result.codeBlockBackgrounds, length, "code background outside the text");
    checkRanges(result.thematicBreaks, length, "thematic break outside the text");
    // A substitution names one character, so an index equal to the length already fails, unlike
    // the end of a range.
    for (const auto& [index, unit] : result.glyphSubstitutions)
        if (index < 0 || index >= length)
            fuzz::fail("substitution outside the text");
    for (const InlineElement& element : result.inlineElements) {
        if (!inside(element.fullRange, length) || !inside(element.contentRange, length)) {
            // The numbers go to stderr first, because the failure message is a fixed string.
            std::fprintf(stderr, "length %lld element %lld+%lld content %lld+%lld\n", (long long)length,
                         (long long)element.fullRange.location, (long long)element.fullRange.length,
                         (long long)element.contentRange.location, (long long)element.contentRange.length);
            fuzz::fail("inline element outside the text");
        }
        // Both delimiters are measured inward from the ends of the full range. An element at 10
        // with length 8 and delimiters of 2 gives an opening range of 10+2 and a closing range of
        // 16+2.
        const TextRange open{element.fullRange.location, element.openDelimiterLength};
        const TextRange close{element.fullRange.max() - element.closeDelimiterLength, element.closeDelimiterLength};
        const auto& hidden = result.hiddenRanges;
        // The match is exact: a hidden range that merely covers the delimiter does not count, so a
        // styler that merged neighbouring ranges would fail here.
        if (std::find(hidden.begin(), hidden.end(), open) == hidden.end())
            fuzz::fail("inline element without its opening delimiter");
        // An element may have no closing delimiter; a length of 0 skips the search.
        if (element.closeDelimiterLength > 0 && std::find(hidden.begin(), hidden.end(), close) == hidden.end())
            fuzz::fail("inline element without its closing delimiter");
    }
}

// The caret and edits mapped around hidden markup must stay in the text.
void checkMap(const StylingResult& result, const QString& text, qsizetype probe, qsizetype previous)
{
    const HiddenMarkdown map(result, text);
    const qsizetype length = text.size();
    for (size_t i = 0; i < map.runs.size(); ++i) {
        if (!inside(map.runs[i], length))
            fuzz::fail("hidden run outside the text");
        // Runs may touch, since a start equal to the previous end passes.
        if (i > 0 && map.runs[i].location < map.runs[i - 1].max())
            fuzz::fail("hidden runs overlap or are unsorted");
    }
    checkRanges(map.atoms, length, "atom outside the text");
    const qsizetype caret = map.caret(probe, previous);
    if (caret < 0 || caret > length)
        fuzz::fail("caret mapped outside the text");
    // The two positions come in either order, so the smaller is the start and their distance the
    // length.
    const TextRange selection = map.selection({std::min(probe, previous), std::abs(probe - previous)});
    if (!inside(selection, length))
        fuzz::fail("selection mapped outside the text");
    // The empty string stands for a deletion, the others for typing a letter, a space and a line
    // break.
    for (const QString& typed : {QString(), QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("\n")}) {
        const TextRange asked{caret, typed.isEmpty() && caret > 0 ? 1 : 0};
        // For a deletion this is the character before the caret, as Backspace takes it: caret 5
        // gives 4+1. Typing at 5 gives the empty range 5+0, and a deletion at 0 stays empty at 0.
        const TextRange replacing{asked.location - (typed.isEmpty() && caret > 0 ? 1 : 0), asked.length};
        if (const auto edit = map.edit(replacing, typed, {caret, 0})) {
            qsizetype newLength = length;
            // Each replaced range is checked against the old text, while the running sum gives the
            // new length: replacing 2 of 10 characters with 5 gives 13. The resulting selection is
            // then held to that new length.
            for (const TextReplacement& replacement : edit->replacements) {
                if (!inside(replacement.range, length))
                    fuzz::fail("edit outside the text");
                newLength += replacement.replacement.size() - replacement.range.length;
            }
            if (!inside(edit->selection, newLength))
                fuzz::fail("edit selection outside the new text");
        }
    }
}

// Long enough for every construct, short enough for a full style after each step.
constexpr qsizetype editedLengthLimit = 2048;

// The callback prints the step and the detail itself, then stops with one fixed message for every
// kind of broken sequence.
void checkEdits(const QString& text, bool screenplay, bool showsMarkdown, const std::vector<uint8_t>& steps)
{
    test::runEditSequence(text, screenplay, showsMarkdown, steps, [](size_t step, const QString& fault) {
        std::fprintf(stderr, "step %zu: %s\n", step, qPrintable(fault));
        fuzz::fail("an edit sequence broke the editor's promises");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The editor's widgets need the widget application, made before the library's own.
    static int argc = 1;
    // QApplication keeps referring to argc and argv for its whole life, so they are static rather
    // than locals of the first call.
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Must be set before the application is constructed, which is when Qt picks its platform
        // plugin. The application is created once and kept for all later inputs.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    fuzz::ensureApplication();
    // A static initialiser runs once per process, so settings storage moves to the scratch folder
    // on the first input, before the theme and styler are made.
    static const bool settingsAside = [] {
        UserDefaults::setStorageDirectory(fuzz::scratchDirectory());
        return true;
    }();
    (void)settingsAside;

    FuzzedDataProvider provider(data, size);
    // Each bit is one switch: 1 shows the markup, 2 dims unfocused blocks, 4 hides comments, 8
    // parses as a screenplay, 16 leaves out the caret and 32 adds an edit sequence. A value of 41
    // is 32 + 8 + 1.
    const uint8_t switches = provider.ConsumeIntegral<uint8_t>();
    const uint16_t caret = provider.ConsumeIntegral<uint16_t>();
    // The count is consumed before the bytes and gives at most 31 steps; fewer arrive when the
    // input runs out.
    const std::vector<uint8_t> steps
        = switches & 32 ? provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegral<uint8_t>() % 32) : std::vector<uint8_t>{};
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString text = fuzz::textFromBytes(rest.data(), rest.size());

    static const MarkdownTheme theme = MarkdownTheme::current(false);
    StylingStores stores;
    MarkdownStyler styler(theme, stores.context());
    styler.showsMarkdown = switches & 1;
    styler.dimsUnfocusedBlocks = switches & 2;
    styler.hidesComments = switches & 4;
    const MarkdownDocument document(text, switches & 8);
    AttributedText storage(text);
    // With a caret, the modulus allows each position from 0 to the end of the text, both included.
    const std::optional<qsizetype> cursor
        = switches & 16 ? std::nullopt : std::optional<qsizetype>(caret % (text.size() + 1));
    const StylingResult result = styler.applyStyles(storage, document, cursor);
    // Styling may only add attributes; the ranges checked next are measured on this same text.
    if (storage.string() != text)
        fuzz::fail("styling changed the text");
    check(result, text.size());
    // Dividing by 7 gets a second position from the same number without using more input: 100 in a
    // text of 20 gives 16 and 14.
    if (!text.isEmpty())
        checkMap(result, text, caret % (text.size() + 1), (caret / 7) % (text.size() + 1));
    if (!steps.empty() && text.size() <= editedLengthLimit)
        checkEdits(text, switches & 8, switches & 1, steps);
    return 0;
}
