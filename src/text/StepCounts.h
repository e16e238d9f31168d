#pragma once

#include <map>
#include <string>

namespace bw {

// How many times each step of the edit cycle ran. Only a build configured with
// BRELLONWICK_STEP_COUNTS (for the editor keystroke benchmark) counts; in any other build
// BW_COUNT_STEP compiles to nothing and nothing is ever counted.
class StepCounts {
public:
    static void note(const char* step);
    // The counts since the last call, by step, and starts again from none.
    static std::map<std::string, int> take();
};

} // namespace bw

#ifdef BRELLONWICK_STEP_COUNTS
#define BW_COUNT_STEP(step) ::bw::StepCounts::note(step)
#else
#define BW_COUNT_STEP(step) static_cast<void>(0)
#endif
