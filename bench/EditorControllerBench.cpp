#include "Corpus.h"

#include "commands/StyleSpanFinder.h"
#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownParser.h"
#include "editor/coordinator/EditorController.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace bw;

// The editor as the controller sees it after a keystroke: text, caret, parsed document and code.
class Host final : public QObject, public EditorCommandHost {
public:
    Host(const QString& text, TextRange selection)
        : m_view{text, selection}
        , m_document(text)
        , m_code(CodeRangeCollector::codeRanges(text))
    {
    }
    std::optional<TextView> textView() const override { return m_view; }
    const MarkdownDocument& document() const override { return m_document; }
    const PositionedRanges& codeRanges() const override { return m_code; }
    void endComposition() override { }
    void applyCommand(const ProposedChange&) override { }
    bool endTypingStyle(const QString&) override { return false; }
    bool hasHeadings() const override { return true; }
    void editComment() override { }
    void editLink() override { }
    void insertMedia() override { }
    void showOutline() override { }
    void showFindInterface() override { }

private:
    TextView m_view;
    MarkdownDocument m_document;
    PositionedRanges m_code;
};

// A caret inside a word in the middle of the document.
TextRange middleCaret(const QString& text)
{
    const qsizetype space = text.indexOf(u' ', text.size() / 2);
    return {space < 0 ? text.size() / 2 : space + 2, 0};
}

// refresh() at a caret: the three inline styles from one walk of the blocks at the caret. With the
// whole text selected (select all, before a copy): the styles, highlight and counts of it all.
void BM_ControllerRefresh(benchmark::State& state, const char* size, bool wholeText = false)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    Host host(text, wholeText ? TextRange{0, text.size()} : middleCaret(text));
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    EditorController controller([](UsageFeature) {}, &defaults);
    controller.setHost(&host);
    for (auto _ : state)
        controller.refresh();
}
BENCHMARK_CAPTURE(BM_ControllerRefresh, 10k, "10k")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllerRefresh, 100k, "100k")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllerRefresh, 1m, "1m")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllerRefresh, 1m_all_selected, "1m", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ControllerRefresh, 4m_all_selected, "4m", true)->Unit(benchmark::kMillisecond);

// Bold toggled at the caret (the command's own work; the host makes no change).
void BM_ControllerToggleBold(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    Host host(text, middleCaret(text));
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    EditorController controller([](UsageFeature) {}, &defaults);
    controller.setHost(&host);
    for (auto _ : state)
        controller.toggle(MarkdownCommands::InlineStyle::bold);
}
BENCHMARK_CAPTURE(BM_ControllerToggleBold, 1m, "1m")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllerToggleBold, 4m, "4m")->Unit(benchmark::kMicrosecond);

// The same three answers found the first way: a fresh parse of the whole text for each style.
void BM_ThreeParseInlineStyles(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    const TextRange caret = middleCaret(text);
    for (auto _ : state) {
        for (int style = 0; style < 3; ++style) {
            StyleSpanFinder finder{caret, LineIndex(text), text, 0, {}, {}};
            finder.visit(*MarkdownParser::parse(text));
            benchmark::DoNotOptimize(finder.found);
        }
    }
}
BENCHMARK_CAPTURE(BM_ThreeParseInlineStyles, 10k, "10k")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ThreeParseInlineStyles, 100k, "100k")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ThreeParseInlineStyles, 1m, "1m")->Unit(benchmark::kMicrosecond);

} // namespace
