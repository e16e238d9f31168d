#include "text/StepCounts.h"

#include <utility>

namespace bw {

namespace {

// The edit cycle runs on the interface thread only.
std::map<std::string, int>& counts()
{
    static std::map<std::string, int> counted;
    return counted;
}

} // namespace

void StepCounts::note(const char* step)
{
    ++counts()[step];
}

std::map<std::string, int> StepCounts::take()
{
    return std::exchange(counts(), {});
}

} // namespace bw
