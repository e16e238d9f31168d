#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace bw {

// A JSON object one level deep whose values are Booleans, 64-bit integers or strings: everything the
// offline protocol lets cross. Parsing is strict (RFC 8259 grammar, valid UTF-8, no duplicate keys,
// integers without fraction or exponent that fit 64 bits); anything else is refused, never coerced.
class FlatJson {
public:
    using Value = std::variant<bool, qint64, QString>;

    static std::optional<FlatJson> parse(QByteArrayView text);

    // Compact UTF-8, members in insertion order.
    QByteArray serialize() const;

    void insert(const QString& key, Value value);
    const Value* find(QStringView key) const;
    qsizetype size() const { return qsizetype(m_members.size()); }

    std::optional<bool> boolean(QStringView key) const;
    std::optional<qint64> integer(QStringView key) const;
    std::optional<QString> string(QStringView key) const;

private:
    std::vector<std::pair<QString, Value>> m_members;
};

} // namespace bw
