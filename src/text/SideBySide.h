#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

namespace bw::SideBySide {

// Threads worth running at once: one per processor, no more than eight.
inline int threads()
{
    static const int count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return count;
}

// How many pieces a stretch of the length is shared out in: at least one, none shorter than
// `leastPiece`, no more than there are threads.
inline size_t pieceCount(qsizetype length, qsizetype leastPiece)
{
    return size_t(std::clamp<qsizetype>(length / std::max<qsizetype>(leastPiece, 1), 1, threads()));
}

// Runs work(0) … work(count - 1) at once, the first on the calling thread and each other on a
// thread of its own, and returns when all are done, throwing again what any of them threw.
template <typename Work> void run(size_t count, const Work& work)
{
    std::vector<std::future<void>> others;
    for (size_t i = 1; i < count; ++i)
        others.push_back(std::async(std::launch::async, [&work, i] { work(i); }));
    if (count > 0)
        work(0);
    for (std::future<void>& other : others)
        other.get();
}

} // namespace bw::SideBySide
