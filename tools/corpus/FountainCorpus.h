#pragma once

#include <QString>

namespace bw {

// A Fountain screenplay with a title page and numbered scenes of action, dialogue (with
// parentheticals, voice-over and dual cues), transitions, notes, synopses, boneyards, lyrics,
// centred lines, sections and page breaks, in fixed proportions.
namespace FountainCorpus {

// The same text for the same page count on every run and machine: about 55 lines a page, counting
// each element as four.
QString generated(int pages);

} // namespace FountainCorpus
} // namespace bw
