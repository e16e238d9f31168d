#pragma once

#include <algorithm>
#include <vector>

namespace bw::bench {

// The sample at fraction p of the way through the sorted samples (0 for none).
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[size_t(p * double(samples.size() - 1))];
}

} // namespace bw::bench
