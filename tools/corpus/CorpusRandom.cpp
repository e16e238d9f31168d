#include "corpus/CorpusRandom.h"

namespace bw {

std::uint64_t CorpusRandom::next()
{
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

double CorpusRandom::fraction()
{
    // 53 bits times an exact power of two: the same double everywhere.
    return double(next() >> 11) * 0x1p-53;
}

int CorpusRandom::between(int low, int high)
{
    const auto span = std::uint64_t(high - low) + 1;
    return low + int(next() % span);
}

} // namespace bw
