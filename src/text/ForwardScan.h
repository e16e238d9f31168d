#pragma once

#include <QtGlobal>

#include <functional>

namespace bw {

// The first position at or after a given one that passes a test, asked for at positions that
// never move back, so a whole scan tests each position once. ForwardSearch does the same for a
// fixed needle.
class ForwardScan {
public:
    ForwardScan(qsizetype end, std::function<bool(qsizetype)> test);

    // The end when no position passes.
    qsizetype from(qsizetype position);

private:
    qsizetype m_end;
    std::function<bool(qsizetype)> m_test;
    qsizetype m_found = -1;
};

} // namespace bw
