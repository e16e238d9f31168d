/*
 * Translates calls and replies to single JSON lines and back. The encoders write the id and the
 * method name first, then the members that method carries, with reply texts cut by bounded(). The
 * decoders begin with Message::read, which checks length, JSON, id and method, then fetch the
 * remaining members by type and compare the member count. methodName supplies the names in both
 * directions.
 */
#include "offline-helper/protocol/OfflineWire.h"

#include "offline-helper/protocol/FlatJson.h"

#include <array>

namespace bw::OfflineWire {

namespace {

// methodNamed searches this list, so a new method has to be added here as well as in methodName
// before it can be decoded.
constexpr std::array methods{OfflineMethod::report, OfflineMethod::goOffline, OfflineMethod::goOnline,
    OfflineMethod::setRehearsalMode, OfflineMethod::simulateCrash};

std::optional<OfflineMethod> methodNamed(const QString& name)
{
    for (OfflineMethod m : methods) {
        if (methodName(m) == name)
            return m;
    }
    return std::nullopt;
}

// A call or a reply: its id and the method named under the given key.
struct Message {
    FlatJson json;
    qint64 id;
    OfflineMethod method;

    // The key tells the directions apart: an encoded reply has no member named call, so decodeCall
    // refuses it here.
    static std::optional<Message> read(QByteArrayView line, QStringView methodKey)
    {
        // Tested first, so an overlong line costs no parsing.
        if (line.size() > maxLineLength)
            return std::nullopt;
        auto json = FlatJson::parse(line);
        if (!json)
            return std::nullopt;
        const auto id = json->integer(u"id");
        const auto name = json->string(methodKey);
        const auto method = name ? methodNamed(*name) : std::nullopt;
        if (!id || !method)
            return std::nullopt;
        return Message{std::move(*json), *id, *method};
    }
};

QString bounded(const QString& text)
{
    if (text.size() <= maxTextLength)
        return text;
    qsizetype cut = maxTextLength - 1;
    // When the last unit kept is the first half of a surrogate pair, it goes too, so no half
    // character is sent.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

// These spellings are the wire format. A changed one is refused by a peer that still has the old
// spelling.
QString methodName(OfflineMethod method)
{
    switch (method) {
    case OfflineMethod::report:
        return QStringLiteral("report");
    case OfflineMethod::goOffline:
        return QStringLiteral("goOffline");
    case OfflineMethod::goOnline:
        return QStringLiteral("goOnline");
    case OfflineMethod::setRehearsalMode:
        return QStringLiteral("setRehearsalMode");
    case OfflineMethod::simulateCrash:
        return QStringLiteral("simulateCrash");
    }
    return {};
}

QByteArray encode(const OfflineCall& call)
{
    FlatJson json;
    json.insert(QStringLiteral("id"), call.id);
    json.insert(QStringLiteral("call"), methodName(call.method));
    // Members are sent just for the method that uses them, because decodeCall refuses extra ones.
    if (call.method == OfflineMethod::goOffline)
        json.insert(QStringLiteral("seconds"), call.seconds);
    if (call.method == OfflineMethod::setRehearsalMode)
        json.insert(QStringLiteral("enabled"), call.enabled);
    return json.serialize() + '\n';
}

QByteArray encode(const OfflineReply& reply)
{
    FlatJson json;
    json.insert(QStringLiteral("id"), reply.id);
    json.insert(QStringLiteral("reply"), methodName(reply.method));
    if (reply.method == OfflineMethod::report) {
        json.insert(QStringLiteral("isRoot"), reply.report.isRoot);
        json.insert(QStringLiteral("isOffline"), reply.report.isOffline);
        json.insert(QStringLiteral("secondsLeft"), reply.report.secondsLeft);
        json.insert(QStringLiteral("summary"), bounded(reply.report.summary));
    } else {
        json.insert(QStringLiteral("ok"), reply.command.ok);
        json.insert(QStringLiteral("message"), bounded(reply.command.message));
    }
    return json.serialize() + '\n';
}

std::optional<OfflineCall> decodeCall(QByteArrayView line)
{
    const auto message = Message::read(line, u"call");
    if (!message)
        return std::nullopt;
    const FlatJson& json = message->json;

    OfflineCall call{message->id, message->method};
    // Starts with id and call, and each branch adds its own member, so goOffline needs exactly
    // three. Keys are unique after parsing, so a matching count proves there is nothing extra.
    qsizetype members = 2;
    if (call.method == OfflineMethod::goOffline) {
        const auto seconds = json.integer(u"seconds");
        if (!seconds)
            return std::nullopt;
        call.seconds = *seconds;
        ++members;
    } else if (call.method == OfflineMethod::setRehearsalMode) {
        const auto enabled = json.boolean(u"enabled");
        if (!enabled)
            return std::nullopt;
        call.enabled = *enabled;
        ++members;
    }
    if (json.size() != members)
        return std::nullopt;
    return call;
}

std::optional<OfflineReply> decodeReply(QByteArrayView line)
{
    const auto message = Message::read(line, u"reply");
    // simulateCrash is a known name but has no reply, so a line claiming to be one is refused.
    if (!message || message->method == OfflineMethod::simulateCrash)
        return std::nullopt;
    const FlatJson& json = message->json;

    OfflineReply reply{message->id, message->method, {}, {}};
    if (reply.method == OfflineMethod::report) {
        const auto isRoot = json.boolean(u"isRoot");
        const auto isOffline = json.boolean(u"isOffline");
        const auto secondsLeft = json.integer(u"secondsLeft");
        const auto summary = json.string(u"summary");
        // Six members: id, reply and the four read above. A command reply has four: id, reply, ok
        // and message.
        if (!isRoot || !isOffline || !secondsLeft || !summary || json.size() != 6)
            return std::nullopt;
        reply.report = {*isRoot, *isOffline, *secondsLeft, *summary};
    } else {
        const auto ok = json.boolean(u"ok");
        const auto text = json.string(u"message");
        if (!ok || !text || json.size() != 4)
            return std::nullopt;
        reply.command = {*ok, *text};
    }
    return reply;
}

} // namespace bw::OfflineWire
