/*
 * Steps a remembered position forward to the next one that passes the test, reusing it while still
 * ahead.
 */
#include "text/ForwardScan.h"

namespace bw {

ForwardScan::ForwardScan(qsizetype end, std::function<bool(qsizetype)> test)
    : m_end(end)
    , m_test(std::move(test))
{
}

qsizetype ForwardScan::from(qsizetype position)
{
    if (m_found < position) {
        m_found = position;
        while (m_found < m_end && !m_test(m_found))
            ++m_found;
    }
    return m_found;
}

} // namespace bw
