/*
 * Counts line lengths as bytes arrive, and holds the bytes until takeLine cuts whole lines off the
 * front.
 */
#include "offline-helper/protocol/LineBuffer.h"

namespace bw {

bool LineBuffer::append(QByteArrayView bytes)
{
    if (m_overflowed)
        return false;
    for (char c : bytes) {
        // Finished lines count too: with a bound of 3, abcd is refused even if its line feed comes
        // in the same call.
        m_lineLength = c == '\n' ? 0 : m_lineLength + 1;
        if (m_lineLength > m_maxLength) {
            m_overflowed = true;
            m_pending.clear();
            return false;
        }
    }
    m_pending.append(bytes);
    return true;
}

std::optional<QByteArray> LineBuffer::takeLine()
{
    const qsizetype end = m_pending.indexOf('\n');
    if (m_overflowed || end < 0)
        return std::nullopt;
    QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    return line;
}

} // namespace bw
