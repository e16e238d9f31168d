#pragma once

#include <QString>

#include <cstdint>

namespace bw {

// A Fountain screenplay with a title page and numbered scenes of action, dialogue (with
// parentheticals, voice-over and dual cues), transitions, notes, synopses, boneyards, lyrics,
// centred lines, sections and page breaks, in fixed proportions.
namespace FountainCorpus {

// The seed of the benchmarks' screenplays.
inline constexpr std::uint64_t defaultSeed = 1817;

// The same text for the same page count and seed on every run and machine: about 55 lines a page,
// counting each element as four. Another seed draws other scenes and words.
QString generated(int pages, std::uint64_t seed = defaultSeed);

} // namespace FountainCorpus
} // namespace bw
