#pragma once

#include "text/TextRange.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

namespace bw::SideBySide {

// Characters of work below which a thread of its own costs more than it saves.
constexpr qsizetype leastPiece = 128 * 1024;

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

// The range shared out in at most `count` pieces, none shorter than `least` but the last: each cut
// stands where nextCut(from) finds one from `from` on, near an even share (-1 for none there).
template <typename NextCut>
std::vector<TextRange> pieces(TextRange range, size_t count, qsizetype least, const NextCut& nextCut)
{
    std::vector<TextRange> result;
    qsizetype start = range.location;
    for (size_t i = 1; i < count; ++i) {
        const qsizetype share = range.location + range.length * qsizetype(i) / qsizetype(count);
        const qsizetype cut = nextCut(std::max(start + least, share));
        if (cut < 0 || cut >= range.max())
            break;
        result.push_back({start, cut - start});
        start = cut;
    }
    result.push_back({start, range.max() - start});
    return result;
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
