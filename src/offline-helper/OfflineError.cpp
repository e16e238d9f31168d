/*
 * Turns an error into text, putting the tool's name before nft and nmcli messages and leaving
 * system messages bare.
 */
#include "offline-helper/OfflineError.h"

namespace bw {

QString OfflineError::localizedDescription() const
{
    switch (kind) {
    case Kind::nft:
        return QStringLiteral("nft: ") + message;
    case Kind::nmcli:
        return QStringLiteral("nmcli: ") + message;
    case Kind::system:
        return message;
    }
    return message;
}

} // namespace bw
