/*
 * Times the stages between Markdown text and a finished document. The bare cmark-gfm parse, the
 * parser and the line index share one 1 MB text, while the document build loads its own at 1 MB
 * and 4 MB. Texts are loaded before the timed loops, so only the work on them counts.
 */
#include "Corpus.h"

#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownParser.h"

#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

const QString& megabyte()
{
    // Loaded on the first call and kept for the whole run, so the benchmarks that use it measure
    // the same text.
    static const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    return text;
}

} // namespace

// The floor: cmark-gfm alone on the same UTF-8, with the same options and extensions.
static void BM_CmarkParse(benchmark::State& state)
{
    const QByteArray bytes = megabyte().toUtf8();
    // Must come before the lookups in the loop, because cmark_find_syntax_extension returns null
    // for a name not yet registered.
    cmark_gfm_core_extensions_ensure_registered();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART);
        for (const char* name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
        cmark_node* document = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(document);
        // cmark_parser_finish hands the tree to the caller and freeing the parser does not free
        // it, so each pass needs both calls.
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_CmarkParse)->Unit(benchmark::kMillisecond);

// Text in, repaired node tree out: conversion to UTF-8, the parse, conversion and repair.
static void BM_MarkdownParserParse(benchmark::State& state)
{
    const QString& text = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownParser::parse(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_MarkdownParserParse)->Unit(benchmark::kMillisecond);

static void BM_LineIndexBuild(benchmark::State& state)
{
    const QString& text = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::LineIndex(text));
    // Counts two bytes per UTF-16 unit, so 1,000 ASCII letters count as 2,000 here but as 1,000 in
    // the two parses above.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LineIndexBuild)->Unit(benchmark::kMillisecond);

// Parsed in pieces side by side, as a whole-text paste, undo or open parses it.
static void BM_MarkdownDocumentFullParse(benchmark::State& state, const char* size)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownDocument(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK_CAPTURE(BM_MarkdownDocumentFullParse, 1m, "1m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownDocumentFullParse, 4m, "4m")->Unit(benchmark::kMillisecond);
