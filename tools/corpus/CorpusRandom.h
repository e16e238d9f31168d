#pragma once

#include <cstdint>
#include <iterator>

namespace bw {

// A random sequence that is the same on every machine and standard library: splitmix64, with its
// mapping onto ranges written here, since <random>'s distributions differ between libraries.
class CorpusRandom {
public:
    explicit CorpusRandom(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next();
    // In [0, 1).
    double fraction();
    // In [low, high].
    int between(int low, int high);

    // One of the items: an array or a container.
    template <typename Items> const auto& pick(const Items& items)
    {
        return items[between(0, int(std::size(items)) - 1)];
    }

private:
    std::uint64_t m_state;
};

} // namespace bw
