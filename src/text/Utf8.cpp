/*
 * Decodes the bytes in one pass and gives the text only if the decoder met no error.
 */
#include "text/Utf8.h"

#include <QStringDecoder>

namespace bw::Utf8 {

std::optional<QString> strictlyDecoded(QByteArrayView bytes)
{
    // Stateless, so a sequence cut short at the end is an error, not a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace bw::Utf8
