/*
 * Turns UTF-8 text into a flat list of keys and values and back. parse decodes the bytes, then
 * hands the text to Parser, whose methods share one position: each takes what it recognises and
 * moves on, and a mismatch ends the whole parse with nothing. serialize writes the members in list
 * order, escaping text through appendString. The typed getters go through find and answer only
 * when the stored type is exactly the one asked for.
 */
#include "offline-helper/protocol/FlatJson.h"

#include <QStringDecoder>
#include <limits>

namespace bw {

namespace {

// Reads one text once. A failed method may leave m_pos part-way, so an object is not reused after
// a failure. m_text is a reference, and the string behind it has to outlive the parser.
class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
    }

    std::optional<FlatJson> object()
    {
        FlatJson result;
        skipSpace();
        if (!take(u'{'))
            return std::nullopt;
        skipSpace();
        if (!take(u'}')) {
            // Another member has to follow a comma, so {"a":1,} fails in string() when it meets
            // the brace.
            do {
                skipSpace();
                auto key = string();
                skipSpace();
                // The find refuses a repeated key here, because insert would overwrite the earlier
                // value without a word.
                if (!key || !take(u':') || result.find(*key))
                    return std::nullopt;
                skipSpace();
                auto value = this->value();
                if (!value)
                    return std::nullopt;
                result.insert(*key, std::move(*value));
                skipSpace();
            } while (take(u','));
            if (!take(u'}'))
                return std::nullopt;
        }
        skipSpace();
        // Only white space may follow the closing brace; {} {} is refused at the second opening
        // brace.
        if (m_pos != m_text.size())
            return std::nullopt;
        return result;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    static bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
    // The null character given at the end matches none of the characters the callers test for, so
    // they need no end check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    bool take(char16_t c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // What follows the word is not looked at. In truex the leftover x is refused by object(),
    // which expects a comma or the closing brace.
    bool takeWord(QStringView word)
    {
        if (QStringView(m_text).mid(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t' || peek() == u'\r' || peek() == u'\n'))
            ++m_pos;
    }

    // Tries the two words, then a string, then an integer. null, arrays and nested objects match
    // none of these and fail in integer().
    std::optional<FlatJson::Value> value()
    {
        if (takeWord(u"true"))
            return FlatJson::Value(true);
        if (takeWord(u"false"))
            return FlatJson::Value(false);
        if (peek() == u'"') {
            auto s = string();
            if (!s)
                return std::nullopt;
            return FlatJson::Value(*s);
        }
        auto n = integer();
        if (!n)
            return std::nullopt;
        return FlatJson::Value(*n);
    }

    std::optional<qint64> integer()
    {
        const bool negative = take(u'-');
        // The negative side reaches one further: 9223372036854775808 is accepted after a minus
        // sign and refused without one.
        const quint64 limit
            = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
        if (!isDigit(peek()))
            return std::nullopt;
        const bool leadingZero = peek() == u'0';
        quint64 magnitude = 0;
        qsizetype digits = 0;
        while (isDigit(peek())) {
            const quint64 digit = peek().unicode() - u'0';
            // Checked before multiplying, so magnitude cannot wrap. With the positive limit and
            // 922337203685477580 read so far, digit 7 passes because (limit - 7) / 10 is that same
            // number; digit 8 gives one less and is refused.
            if (magnitude > (limit - digit) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + digit;
            ++digits;
            ++m_pos;
        }
        // A lone 0 passes, 007 does not.
        if (leadingZero && digits > 1)
            return std::nullopt;
        // A fraction or exponent makes it a number we do not carry.
        if (peek() == u'.' || peek() == u'e' || peek() == u'E')
            return std::nullopt;
        // The minimum is returned directly because its magnitude does not fit a qint64 that could
        // then be negated.
        if (negative)
            return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
        return qint64(magnitude);
    }

    // Reads four hex digits of either case as one UTF-16 unit, so 20aC gives 0x20AC. The position
    // moves only when all four are good.
    std::optional<char16_t> hexUnit()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        char16_t unit = 0;
        for (QChar c : QStringView(m_text).mid(m_pos, 4)) {
            const char16_t u = c.unicode();
            const int digit = u >= u'0' && u <= u'9' ? u - u'0'
                : u >= u'a' && u <= u'f'             ? u - u'a' + 10
                : u >= u'A' && u <= u'F'             ? u - u'A' + 10
                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            unit = char16_t(unit * 16 + digit);
        }
        m_pos += 4;
        return unit;
    }

    std::optional<QString> string()
    {
        if (!take(u'"'))
            return std::nullopt;
        QString out;
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return out.isValidUtf16() ? std::optional(out) : std::nullopt; // no lone surrogate
            // JSON lets control characters into a string only as escapes, so a raw line feed or
            // tab is refused.
            if (c.unicode() < 0x20)
                return std::nullopt;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case u'"':
                out.append(u'"');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            case u'/':
                out.append(u'/');
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                auto unit = hexUnit();
                if (!unit)
                    return std::nullopt;
                out.append(QChar(*unit));
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

void appendString(QByteArray& out, const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += QStringLiteral("\\\"");
            break;
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                escaped += c;
        }
    }
    escaped += u'"';
    out += escaped.toUtf8();
}

} // namespace

std::optional<FlatJson> FlatJson::parse(QByteArrayView text)
{
    // Stateless makes a sequence cut short at the end of the text an error, not something kept for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString does the decoding, so it has to come before hasError is asked.
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;
    return Parser(decoded).object();
}

QByteArray FlatJson::serialize() const
{
    QByteArray out = "{";
    for (const auto& [key, value] : m_members) {
        // Before the first member, out holds just the opening brace.
        if (out.size() > 1)
            out += ',';
        appendString(out, key);
        out += ':';
        if (auto b = std::get_if<bool>(&value))
            out += *b ? "true" : "false";
        else if (auto n = std::get_if<qint64>(&value))
            out += QByteArray::number(*n);
        else
            appendString(out, std::get<QString>(value));
    }
    return out + '}';
}

// A key already present keeps its place and gets the new value, so the output order does not
// change. The scan is linear, which suits objects with a handful of members.
void FlatJson::insert(const QString& key, Value value)
{
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.emplace_back(key, std::move(value));
}

// The pointer leads into m_members, so an insert that adds a member may leave it dangling.
const FlatJson::Value* FlatJson::find(QStringView key) const
{
    for (const auto& member : m_members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

// A missing key and a value of another type both give nothing: for "ok":1 the answer is nullopt,
// not true. The two getters below work alike.
std::optional<bool> FlatJson::boolean(QStringView key) const
{
    const Value* v = find(key);
    return v && std::holds_alternative<bool>(*v) ? std::optional(std::get<bool>(*v)) : std::nullopt;
}

std::optional<qint64> FlatJson::integer(QStringView key) const
{
    const Value* v = find(key);
    return v && std::holds_alternative<qint64>(*v) ? std::optional(std::get<qint64>(*v)) : std::nullopt;
}

std::optional<QString> FlatJson::string(QStringView key) const
{
    const Value* v = find(key);
    return v && std::holds_alternative<QString>(*v) ? std::optional(std::get<QString>(*v)) : std::nullopt;
}

} // namespace bw
