#pragma once

#include <QString>

namespace benchmark {
class State;
}

namespace bw::bench {

// Times full styles of the whole text into fresh storage, as when a document is opened; the
// parse is left out.
void styleWholeText(benchmark::State& state, const QString& text);

} // namespace bw::bench
