#pragma once

#include <QString>

#include <cstdint>

namespace bw {

// A Markdown document with every construct the editor styles: front matter, ATX and setext
// headings, paragraphs with inline constructs, bullet, numbered and task lists, quotes and
// callouts, fenced code, tables, display formulas, pictures, footnote definitions, hidden
// comments and thematic breaks, in fixed proportions.
namespace MarkdownCorpus {

// The seed of the benchmarks' documents.
inline constexpr std::uint64_t defaultSeed = 1729;

// The same text for the same size and seed on every run and machine; its UTF-8 encoding is the
// size in bytes or at most a few bytes less (or just the front matter, title and first paragraph,
// when the size is smaller). Another seed draws other blocks and words.
QString generated(qint64 bytes, std::uint64_t seed = defaultSeed);

} // namespace MarkdownCorpus
} // namespace bw
