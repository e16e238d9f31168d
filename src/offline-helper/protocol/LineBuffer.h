#pragma once

#include <QByteArray>
#include <optional>

namespace bw {

// Collects bytes from a stream and hands out whole lines, refusing any line longer than a bound so a
// peer cannot make the reader hold an unbounded amount of data.
class LineBuffer {
public:
    explicit LineBuffer(qsizetype maxLength)
        : m_maxLength(maxLength)
    {
    }

    // Adds bytes read from the peer. Returns false once a line is longer than the bound; the buffer
    // then stays overflowed and hands out nothing more.
    bool append(QByteArrayView bytes);

    // The next whole line without its line feed, if one has arrived.
    std::optional<QByteArray> takeLine();

    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_maxLength;
    QByteArray m_pending;
    qsizetype m_lineLength = 0; // bytes of the unfinished last line
    bool m_overflowed = false;
};

} // namespace bw
