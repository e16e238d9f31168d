#pragma once

#include "offline-helper/protocol/OfflineCall.h"
#include "offline-helper/protocol/OfflineReply.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace bw {

// How calls and replies travel over the helper's Unix stream socket: one compact JSON object per line
// each way, for example {"id":7,"call":"goOffline","seconds":90} and
// {"id":7,"reply":"goOffline","ok":true,"message":"offline for 90s"}. A line that breaks any rule
// (unknown method, missing, extra or mistyped member) decodes to nothing and ends the connection.
namespace OfflineWire {

// The longest line either side accepts, in bytes without its line feed.
inline constexpr qsizetype maxLineLength = 16384;
// Reply texts are cut to this many UTF-16 units so that every encoded reply fits in a line.
inline constexpr qsizetype maxTextLength = 2048;

QString methodName(OfflineMethod method);

// Each encoder ends its line with a line feed.
QByteArray encode(const OfflineCall& call);
QByteArray encode(const OfflineReply& reply);

// `line` is one line without its line feed.
std::optional<OfflineCall> decodeCall(QByteArrayView line);
std::optional<OfflineReply> decodeReply(QByteArrayView line);

} // namespace OfflineWire
} // namespace bw
