/*
 * Keeps settings in memory and mirrors them in a JSON file, which is rewritten whole after a
 * change. A value being set goes through normalised(), which reduces it to the few types the file
 * can hold, then through store(), which changes the map, writes the file and announces the key.
 * Reading runs the other way: readFile() loads the bytes, parsed() and decoded() check them
 * strictly, and the typed readers convert a copy of the value. m_mutex guards the map and the file
 * work and is released before a change is announced. Shared stores are opened on first request,
 * under a lock of their own.
 */
#include "platform/UserDefaults.h"

#include "platform/Logging.h"
#include "platform/PrivateFolder.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <map>
#include <memory>
#include <stdlib.h>

namespace bw {

namespace {

// parsed() refuses a file with any other number as a whole, so raising this makes files already
// written unusable unless parsed() also learns to read them.
constexpr int kFormatVersion = 1;
// A settings file is small; anything near this size is hostile or damaged.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// Containers nested deeper than this are refused when stored and when read, which keeps the
// recursive coding within a small stack (and well inside the JSON parser's own limit).
constexpr int kMaxDepth = 100;

// The file name behind standard(). isPlainFileName() refuses it as a suite name, so that a suite
// does not open the same file as a second store.
const QString kStandardName = QStringLiteral("com.osterlaine.brellonwick");
const QString kFileSuffix = QStringLiteral(".json");

constexpr qint64 kIntegerMax = std::numeric_limits<qint64>::max();
constexpr qint64 kIntegerMin = std::numeric_limits<qint64>::min();

// --- values -------------------------------------------------------------------------------

bool sameValue(const QVariant& a, const QVariant& b)
{
    // The integer 1 and the Boolean true differ here, so setting one over the other counts as a
    // change and is written.
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // 0.0 and -0.0 compare equal but are written as "0" and "-0", so the sign has to decide.
        // NaN needs no case of its own, because neither normalised() nor decodedDouble() lets it
        // in.
        return x == y && std::signbit(x) == std::signbit(y);
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), sameValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Iterating a QVariantMap gives its values alone, hence the separate comparison of the
        // keys. Both maps run in key order, so once the keys match the values pair up.
        return x.keys() == y.keys() && std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), sameValue);
    }
    default:
        // QVariant's own equality compares numbers of different types by value, so it is only
        // used once the types are known to match.
        return a == b;
    }
}

QString isoText(const QDateTime& utc)
{
    return utc.toString(Qt::ISODateWithMs);
}

// Only instants the file can hold exactly are stored: ISO 8601 covers the years 0001 to 9999.
std::optional<QVariant> normalisedDate(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const QDateTime utc = date.toUTC();
    const QString text = isoText(utc);
    // Reading the text back shows whether the file would return the same instant; a date that
    // fails is refused now instead of turning up as malformed at the next start.
    if (text.isEmpty() || QDateTime::fromString(text, Qt::ISODateWithMs) != utc)
        return std::nullopt;
    return QVariant(utc);
}

// Declared ahead because it and the two container helpers call each other.
std::optional<QVariant> normalised(const QVariant& value, int depth);

// One element that cannot be stored refuses the whole list, so a list is never saved with gaps.
// depth belongs to the list itself; its elements count one deeper.
template <typename Container> std::optional<QVariant> normalisedList(const Container& items, int depth)
{
    QVariantList list;
    list.reserve(items.size());
    for (const auto& item : items) {
        const std::optional<QVariant> element = normalised(QVariant(item), depth + 1);
        if (!element)
            return std::nullopt;
        list.append(*element);
    }
    return QVariant(list);
}

// Takes QVariantMap and QVariantHash alike and gives a QVariantMap for both, so a hash set twice
// compares equal whatever order it iterates in.
template <typename Container> std::optional<QVariant> normalisedMap(const Container& entries, int depth)
{
    QVariantMap map;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const std::optional<QVariant> element = normalised(it.value(), depth + 1);
        if (!element)
            return std::nullopt;
        map.insert(it.key(), *element);
    }
    return QVariant(map);
}

// Gives the value in one of the types encoded() can write, or nothing. setValue() starts at depth
// 0, so a number inside 100 nested lists stands at depth 100 and passes, while one inside 101
// lists is refused. decoded() counts the same way, so what is accepted here is not too deep when
// read back.
std::optional<QVariant> normalised(const QVariant& value, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    // The narrower integers widen to the one stored integer type, so an int 5 set over a stored
    // 64-bit 5 is no change.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // 9223372036854775807 still fits; one more is refused, since the conversion below would
        // turn it negative.
        if (number > qulonglong(kIntegerMax))
            return std::nullopt;
        return QVariant(qlonglong(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        // A float widens exactly: 0.1f is kept as the double nearest to that float, which is not
        // the double 0.1.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return QVariant(number);
    }
    case QMetaType::QDateTime:
        return normalisedDate(value.toDateTime());
    case QMetaType::QStringList:
        return normalisedList(value.toStringList(), depth);
    case QMetaType::QVariantList:
        return normalisedList(value.toList(), depth);
    case QMetaType::QVariantMap:
        return normalisedMap(value.toMap(), depth);
    case QMetaType::QVariantHash:
        return normalisedMap(value.toHash(), depth);
    default:
        return std::nullopt;
    }
}

// The keys removed, changed or added between two states, sorted, so that reload() announces them
// in a fixed order. From {a: 1, b: 2} to {b: 3, c: 4} the result is a, b, c.
QStringList differingKeys(const QVariantMap& before, const QVariantMap& after)
{
    QStringList keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other == after.cend() || !sameValue(it.value(), other.value()))
            keys.append(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            keys.append(it.key());
    }
    keys.sort();
    return keys;
}

// --- conversions of the typed readers -----------------------------------------------------

// The shortest text that reads back as the same double; integral values carry no ".0".
QString doubleText(double number)
{
    // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24
    // characters. to_chars writes no terminating zero, so the length comes from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Drops the fraction towards zero (-2.7 gives -2) and saturates outside the range, where the plain
// cast would be undefined behaviour. The argument must not be NaN, which the store does not hold.
qint64 truncatedToInteger(double number)
{
    // kIntegerMax has no exact double and would round up to this value, hence the comparison with
    // >=. The minimum is exact, so -2^63 itself may go through the cast.
    constexpr double twoToThe63 = 9223372036854775808.0;
    if (number >= twoToThe63)
        return kIntegerMax;
    if (number < -twoToThe63)
        return kIntegerMin;
    return static_cast<qint64>(number);
}

// ASCII digits only. QChar::isDigit() also accepts the digits of other scripts, for which
// subtracting '0' in integerFromText() would give nonsense.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Text is read as a number the way the platform's readers do: leading blanks (spaces and
// tabs, not line breaks) are skipped, then the longest numeric prefix counts.
qsizetype skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u'\t' || text[i].category() == QChar::Separator_Space))
        ++i;
    return i;
}

// Steps over one sign at most, so "--5" has no digits after its sign and reads as 0.
qsizetype skipSign(QStringView text, qsizetype i)
{
    return i < text.size() && (text[i] == u'+' || text[i] == u'-') ? i + 1 : i;
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// After blanks, a sign and zeros, a Y, T or a digit 1 to 9 reads as true.
bool boolFromText(QStringView text)
{
    // "-007" is true because a 7 follows the zeros. "0.5" is false because a point does, although
    // a stored double 0.5 reads as true in boolForKey().
    qsizetype i = skipSign(text, skipBlanks(text));
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The leading integer, saturated at the limits of qint64.
qint64 integerFromText(QStringView text)
{
    const qsizetype start = skipBlanks(text);
    qsizetype i = skipSign(text, start);
    const bool negative = i > start && text[start] == u'-';
    // Accumulated as a negative number so that the minimum is reachable.
    qint64 value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, as signed overflow is undefined. With value at
        // -922337203685477580, a next digit of 8 passes and gives exactly the minimum, while a 9
        // makes the bound -922337203685477579 and saturates.
        if (value < (kIntegerMin + digit) / 10)
            return negative ? kIntegerMin : kIntegerMax;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so "9223372036854775808" without a minus gives the
    // maximum instead of overflowing in the negation.
    return value == kIntegerMin ? kIntegerMax : -value;
}

// The leading decimal number (digits, an optional fraction and exponent); overflow gives an
// infinity. Infinity, NaN and hexadecimal spellings are not numbers here.
double doubleFromText(QStringView text)
{
    const qsizetype start = skipBlanks(text);
    const qsizetype integerStart = skipSign(text, start);
    qsizetype i = skipDigits(text, integerStart);
    bool hasDigits = i > integerStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fractionEnd = skipDigits(text, i + 1);
        // A point counts when digits stand on at least one side of it: "5." and ".5" are numbers,
        // a lone "." is not.
        if (hasDigits || fractionEnd > i + 1) {
            hasDigits = true;
            i = fractionEnd;
        }
    }
    if (!hasDigits)
        return 0;
    // An exponent without digits is left out of the number, so "2em" reads as 2 and "2e3m" as
    // 2000.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        const qsizetype exponentStart = skipSign(text, i + 1);
        const qsizetype exponentEnd = skipDigits(text, exponentStart);
        if (exponentEnd > exponentStart)
            i = exponentEnd;
    }
    // strtod follows the process locale, which Qt sets from the environment.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Only the prefix checked above reaches strtod_l, which by itself would also take spellings
    // such as "inf" or "0x10". It holds nothing but blanks, ASCII digits, a sign, a point and an
    // exponent.
    const QByteArray number = text.sliced(start, i - start).toLatin1();
    return strtod_l(number.constData(), nullptr, cLocale);
}

// --- the file -----------------------------------------------------------------------------
//
// {"version": 1, "values": {"<key>": {"t": "<type>", "v": <value>}, …}} where <type> is one of
// bool, int (a JSON integer), double (its shortest exact text, as a string), string, data
// (base64), date (ISO 8601 UTC with milliseconds), array (of tagged values) or dict (an object
// of tagged values).

QJsonObject tagged(const QString& tag, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("t"), tag}, {QStringLiteral("v"), value}};
}

// Expects a value that normalised() has passed. Elements of containers get tags of their own, so
// in a list of 1 and true each element keeps its type in the file.
QJsonObject encoded(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged(QStringLiteral("bool"), value.toBool());
    case QMetaType::LongLong:
        return tagged(QStringLiteral("int"), value.toLongLong());
    case QMetaType::Double:
        // Written as text, which keeps details a JSON number may lose, such as the sign of -0.0.
        return tagged(QStringLiteral("double"), doubleText(value.toDouble()));
    case QMetaType::QString:
        return tagged(QStringLiteral("string"), value.toString());
    case QMetaType::QByteArray:
        return tagged(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged(QStringLiteral("date"), isoText(value.toDateTime()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(encoded(item));
        return tagged(QStringLiteral("array"), array);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encoded(it.value()));
        return tagged(QStringLiteral("dict"), object);
    }
    default:
        // normalised() lets no other type into the store.
        Q_UNREACHABLE();
        return {};
    }
}

QByteArray serialised(const QVariantMap& values)
{
    QJsonObject stored;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        stored.insert(it.key(), encoded(it.value()));
    const QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("values"), stored}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QVariant> decoded(const QJsonValue& json, int depth);

std::optional<QVariant> decodedDouble(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    double number = 0;
    const auto result = std::from_chars(latin.cbegin(), latin.cend(), number);
    // The whole text must be the number, so "1.5x" is refused, as is one beyond the range of a
    // double. from_chars also accepts "inf" and "nan", which the last test turns away.
    if (result.ec != std::errc() || result.ptr != latin.cend() || !std::isfinite(number))
        return std::nullopt;
    return QVariant(number);
}

std::optional<QVariant> decodedData(const QString& text)
{
    // Without the abort option Qt would skip characters outside the alphabet and return altered
    // bytes as if they were the stored ones.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return QVariant(*result);
}

// Only the exact text this store writes is accepted.
std::optional<QVariant> decodedDate(const QString& text)
{
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
    // A text without milliseconds or with an offset such as +02:00 may be a valid date, yet it
    // differs from what isoText() writes and is refused.
    if (!date.isValid() || isoText(date) != text)
        return std::nullopt;
    return QVariant(date);
}

// A single bad element makes the whole array malformed, and through the recursion the top-level
// key that holds it.
std::optional<QVariant> decodedArray(const QJsonArray& array, int depth)
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue& item : array) {
        const std::optional<QVariant> element = decoded(item, depth + 1);
        if (!element)
            return std::nullopt;
        list.append(*element);
    }
    return QVariant(list);
}

std::optional<QVariant> decodedDictionary(const QJsonObject& object, int depth)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<QVariant> element = decoded(it.value(), depth + 1);
        if (!element)
            return std::nullopt;
        map.insert(it.key(), *element);
    }
    return QVariant(map);
}

// Strict counterpart of encoded(): the tag and the JSON type of the value must agree, and no
// conversion is tried. A "bool" holding 1 or a tag not listed here falls through to the end and
// gives nothing.
std::optional<QVariant> decoded(const QJsonValue& json, int depth)
{
    if (depth > kMaxDepth || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue tag = object.value(QStringLiteral("t"));
    const QJsonValue value = object.value(QStringLiteral("v"));
    // Extra members are refused as well; the size alone would let through an object with "t" and
    // some other member in place of "v".
    if (object.size() != 2 || !tag.isString() || value.isUndefined())
        return std::nullopt;
    const QString type = tag.toString();
    if (type == u"bool" && value.isBool())
        return QVariant(value.toBool());
    // QJsonValue reports integers and fractions alike as numbers. Its variant tells them apart: 3
    // becomes a LongLong, while 1.5 becomes a Double and is refused.
    if (type == u"int" && value.toVariant().typeId() == QMetaType::LongLong)
        return QVariant(value.toVariant().toLongLong());
    if (type == u"double" && value.isString())
        return decodedDouble(value.toString());
    if (type == u"string" && value.isString())
        return QVariant(value.toString());
    if (type == u"data" && value.isString())
        return decodedData(value.toString());
    if (type == u"date" && value.isString())
        return decodedDate(value.toString());
    if (type == u"array" && value.isArray())
        return decodedArray(value.toArray(), depth);
    if (type == u"dict" && value.isObject())
        return decodedDictionary(value.toObject(), depth);
    return std::nullopt;
}

// Nothing when the file as a whole is unusable. A key whose value is malformed is left out and
// named in the problem; the others are kept.
std::optional<QVariantMap> parsed(const QByteArray& bytes, QString& problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const QJsonValue stored = root.value(QStringLiteral("values"));
    // object() gives an empty object when the document is an array, so the lookups above do no
    // harm before this test.
    if (!document.isObject() || root.size() != 2 || version != QJsonValue(kFormatVersion) || !stored.isObject()) {
        problem = QStringLiteral("not a settings file of version %1").arg(kFormatVersion);
        return std::nullopt;
    }
    QVariantMap values;
    QStringList malformed;
    const QJsonObject entries = stored.toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (const std::optional<QVariant> value = decoded(it.value(), 0))
            values.insert(it.key(), *value);
        else
            malformed << QStringLiteral("\"%1\"").arg(it.key());
    }
    // The caller tells the outcomes apart by both results: no values means an unusable file, while
    // values together with a problem mean that some keys were left out. problem therefore has to
    // be empty on entry.
    if (!malformed.isEmpty())
        problem = QStringLiteral("malformed value under %1").arg(malformed.join(QStringLiteral(", ")));
    return values;
}

// --- shared instances ---------------------------------------------------------------------

struct SharedStores {
    // Guards the three members below. It is held while a store is opened, so two threads asking
    // for the same name at once get one store.
    QMutex mutex;
    QString directory;
    std::unique_ptr<UserDefaults> standard;
    // Holding the stores by pointer keeps the address suite() returned valid while further suites
    // are added.
    std::map<QString, std::unique_ptr<UserDefaults>> suites;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
SharedStores& sharedStores()
{
    static SharedStores stores;
    return stores;
}

QString storePath(const QString& directory, const QString& name)
{
    // Without a directory of its own the store goes into a brellonwick folder under the user's
    // configuration location. A directory that was set is used as it stands, with no subfolder:
    // /tmp/x and the name editor give /tmp/x/editor.json.
    const QString folder = directory.isEmpty()
        ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
              .filePath(QStringLiteral("brellonwick"))
        : directory;
    return QDir(folder).filePath(name + kFileSuffix);
}

std::unique_ptr<UserDefaults> openStore(const QString& directory, const QString& name)
{
    auto store = std::make_unique<UserDefaults>(storePath(directory, name));
    // Its change signals belong to the main thread, whichever thread asked first.
    if (const QCoreApplication* app = QCoreApplication::instance())
        store->moveToThread(app->thread());
    return store;
}

// The name becomes a file name in the settings folder, so it must not reach outside it nor
// alias the standard store.
bool isPlainFileName(const QString& name)
{
    // Any "..", even inside a name such as "a..b", is refused.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0))
        && !name.contains(QStringLiteral("..")) && name != kStandardName;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent, Access access)
    : QObject(parent)
    , m_filePath(filePath)
    , m_access(access)
{
    // readFile() expects the mutex to be held. A file that cannot be used leaves the store empty;
    // whether it may be written later is up to m_writeBlocked, which readFile() sets.
    QMutexLocker lock(&m_mutex);
    m_values = readFile().value_or(QVariantMap());
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    SharedStores& stores = sharedStores();
    QMutexLocker lock(&stores.mutex);
    if (!stores.standard)
        stores.standard = openStore(stores.directory, kStandardName);
    return *stores.standard;
}

// Gives null for a refused name. The store stays owned by the shared table, so the caller must not
// delete it.
UserDefaults* UserDefaults::suite(const QString& name)
{
    if (!isPlainFileName(name)) {
        qCWarning(logSettings).noquote() << QStringLiteral("Refused the settings suite name \"%1\"").arg(name);
        return nullptr;
    }
    SharedStores& stores = sharedStores();
    QMutexLocker lock(&stores.mutex);
    // The lookup adds an empty slot for a new name, which is filled at once under the same lock.
    std::unique_ptr<UserDefaults>& store = stores.suites[name];
    if (!store)
        store = openStore(stores.directory, name);
    return store.get();
}

void UserDefaults::setStorageDirectory(const QString& directory)
{
    SharedStores& stores = sharedStores();
    QMutexLocker lock(&stores.mutex);
    // The open stores are destroyed, so references and pointers obtained from standard() and
    // suite() before this call must not be used after it. The next request opens a store in the
    // new directory.
    stores.directory = directory;
    stores.standard.reset();
    stores.suites.clear();
}

// Works out the path without opening the store, so no file is read or moved aside by asking.
QString UserDefaults::suitePath(const QString& name)
{
    SharedStores& stores = sharedStores();
    QMutexLocker lock(&stores.mutex);
    return storePath(stores.directory, name);
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    // The value is copied out under the lock, and the typed readers below convert that copy
    // without holding it. A missing key gives an invalid QVariant, which lands in their default
    // cases.
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool UserDefaults::hasKey(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList UserDefaults::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    // Any fraction counts, so 0.5 is true although integerForKey() truncates the same value to 0.
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString:
        return boolFromText(value.toString());
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        // The stored double is finite, as the conversion requires.
        return truncatedToInteger(value.toDouble());
    case QMetaType::QString:
        return integerFromText(value.toString());
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    // Integers beyond 2^53 may be rounded to the nearest double.
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return doubleFromText(value.toString());
    default:
        return 0;
    }
}

// Numbers and Booleans are turned into text; data, dates and containers give nothing, just like a
// missing key.
std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    // A Boolean is a number to the platform's readers: it reads as "1" or "0".
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return doubleText(value.toDouble());
    default:
        return std::nullopt;
    }
}

// Only a value stored as data is returned; text is not converted to bytes.
std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QDateTime> UserDefaults::dateForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

// The elements come back in their stored types: a QStringList that was set is a list of strings
// here, and an int inside it a 64-bit integer.
std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

bool UserDefaults::setValue(const QVariant& value, const QString& key)
{
    // An invalid QVariant means removal. A null QString inside a QVariant is still valid and is
    // stored as text.
    if (!value.isValid())
        return store(key, std::nullopt);
    const std::optional<QVariant> storable = normalised(value, 0);
    if (!storable) {
        qCWarning(logSettings).noquote().nospace()
            << "Refused to store a value of type " << value.typeName() << " under \"" << key
            << "\": not finite, out of range, too deeply nested or of a type settings cannot hold";
        // The earlier value under the key stays in place, and nothing is written or announced.
        return false;
    }
    return store(key, storable);
}

bool UserDefaults::setBool(bool value, const QString& key)
{
    return setValue(QVariant(value), key);
}

bool UserDefaults::setInteger(qint64 value, const QString& key)
{
    return setValue(QVariant(qlonglong(value)), key);
}

// Infinities and NaN are refused by setValue(), which then returns false.
bool UserDefaults::setDouble(double value, const QString& key)
{
    return setValue(QVariant(value), key);
}

bool UserDefaults::setString(const QString& value, const QString& key)
{
    return setValue(QVariant(value), key);
}

bool UserDefaults::setData(const QByteArray& value, const QString& key)
{
    return setValue(QVariant(value), key);
}

// Stored as UTC, so dateForKey() returns the same instant but not the time zone it was given in.
bool UserDefaults::setDate(const QDateTime& value, const QString& key)
{
    return setValue(QVariant(value), key);
}

// An empty list is stored as such and does not remove the key.
bool UserDefaults::setArray(const QVariantList& value, const QString& key)
{
    return setValue(QVariant(value), key);
}

bool UserDefaults::setDictionary(const QVariantMap& value, const QString& key)
{
    return setValue(QVariant(value), key);
}

// Removing a key that is not there succeeds without a write or a signal.
bool UserDefaults::removeObjectForKey(const QString& key)
{
    return store(key, std::nullopt);
}

// Replaces the values in memory with those of the file and announces the difference. A file that
// no longer exists reads as an empty map, so every key held until then is announced.
void UserDefaults::reload()
{
    QStringList differing;
    {
        QMutexLocker lock(&m_mutex);
        // A damaged file leaves the values held in memory as they are: they are all that is
        // left, and the next change writes them to a fresh file.
        std::optional<QVariantMap> fresh = readFile();
        if (!fresh)
            return;
        // Compared before the move below, which gives up the old values.
        differing = differingKeys(m_values, *fresh);
        m_values = std::move(*fresh);
    }
    // Outside the lock, because a slot called directly may read the store and take m_mutex again.
    announce(differing);
}

// The one path by which a single key changes; no value means removal. Returns whether the change
// reached the file, not whether it happened: after a failed write the new value stays in memory
// and is announced all the same.
bool UserDefaults::store(const QString& key, const std::optional<QVariant>& value)
{
    bool saved = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto current = m_values.constFind(key);
        const bool present = current != m_values.cend();
        // Nothing to do when the value is already there or the key to be removed is already
        // missing. Stopping here spares the file a rewrite and keeps a slot that sets the same
        // value again from looping.
        if (value ? present && sameValue(current.value(), *value) : !present)
            return true;
        if (value)
            m_values.insert(key, *value);
        else
            m_values.remove(key);
        // Saved under the same lock as the change, so two threads cannot write their states in the
        // wrong order.
        saved = writeFile(m_values);
    }
    announce({key});
    return saved;
}

// Runs with m_mutex held. Gives nothing when the file exists but could not be used.
std::optional<QVariantMap> UserDefaults::readFile()
{
    const QFileInfo info(m_filePath);
    // Judged afresh at every read, so a reload() after the file has become readable lifts the
    // block.
    m_writeBlocked = false;
    // A missing file is the normal first start and counts as empty, unlike the unusable files
    // below, which give nothing.
    if (!info.exists())
        return QVariantMap();

    QString problem;
    if (!info.isFile()) {
        problem = QStringLiteral("it is not a regular file");
    } else if (info.size() > kMaxFileBytes) {
        problem = QStringLiteral("it is larger than %1 bytes").arg(kMaxFileBytes);
    } else {
        QFile file(m_filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            // Blocked because a save replaces the file as a whole, and what it holds is not known
            // here.
            m_writeBlocked = true;
            qCWarning(logSettings).noquote()
                << QStringLiteral("Cannot read the settings file %1 (%2); it is left as it is and not written")
                       .arg(m_filePath, file.errorString());
            return std::nullopt;
        }
        // Read no more than the file holds (plus one byte to see it grew), not the whole limit.
        const QByteArray bytes = file.read(std::min(info.size(), kMaxFileBytes) + 1);
        // Only a file that stood exactly at the limit and then grew can reach this, since no more
        // than its earlier size plus one byte is read.
        if (bytes.size() > kMaxFileBytes)
            problem = QStringLiteral("it is larger than %1 bytes").arg(kMaxFileBytes);
        else if (std::optional<QVariantMap> values = parsed(bytes, problem)) {
            // One value written wrong by hand costs that value, not every other setting.
            if (!problem.isEmpty())
                noteLeftOut(info, problem);
            return values;
        }
    }

    // A read-only store reports the damage but does not touch the file, which may belong to
    // another writer.
    if (m_access == Access::readOnly) {
        qCWarning(logSettings).noquote()
            << QStringLiteral("The settings file %1 is unusable (%2); read nothing from it").arg(m_filePath, problem);
        return std::nullopt;
    }
    setAside(info, problem, QStringLiteral("started empty"));
    return std::nullopt;
}

// Called when parsed() gave values along with a problem. A read-only store only logs it and leaves
// the file where it is.
void UserDefaults::noteLeftOut(const QFileInfo& info, const QString& problem)
{
    if (m_access == Access::readWrite) {
        setAside(info, problem, QStringLiteral("kept its other values"));
        return;
    }
    qCWarning(logSettings).noquote()
        << QStringLiteral("The settings file %1 has a %2; read its other values").arg(m_filePath, problem);
}

// Keeps the damaged file for whoever wants to recover it, under a name no store uses.
void UserDefaults::setAside(const QFileInfo& info, const QString& problem, const QString& outcome)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    QString aside = QStringLiteral("%1.corrupt-%2").arg(m_filePath, stamp);
    // Names already taken get a counter, -2, then -3 and so on, so an earlier copy is not
    // replaced.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.corrupt-%2-%3").arg(m_filePath, stamp).arg(n);
    // Only a regular file is moved. A folder standing at this path stays where it is, and writing
    // is blocked instead.
    if (info.isFile() && QFile::rename(m_filePath, aside)) {
        qCWarning(logSettings).noquote() << QStringLiteral(
            "The settings file %1 is unusable (%2); moved it aside to %3 and %4")
                                                .arg(m_filePath, problem, aside, outcome);
    } else {
        // The damaged file is still in place, and a later save would replace it, so writing stops
        // until a read clears the flag.
        m_writeBlocked = true;
        qCWarning(logSettings).noquote() << QStringLiteral(
            "The settings file %1 is unusable (%2) and could not be moved aside; it is not written")
                                                .arg(m_filePath, problem);
    }
}

// Runs with m_mutex held.
bool UserDefaults::writeFile(const QVariantMap& values)
{
    // Reported as success: changes to a read-only store are meant to live in memory only.
    if (m_access == Access::readOnly)
        return true;
    if (m_writeBlocked) {
        qCWarning(logSettings).noquote()
            << QStringLiteral("Not saving settings: %1 could not be read and is kept as it is").arg(m_filePath);
        return false;
    }
    // The folder comes first, because QSaveFile creates its temporary file beside the target.
    PrivateFolder::make(QFileInfo(m_filePath).absolutePath());
    const QByteArray bytes = serialised(values);
    // The bytes go to a temporary file, and the settings file is replaced only at the commit. If
    // any step of the chain below fails, the later ones are skipped, the temporary file is
    // discarded with this object and the old settings remain.
    QSaveFile file(m_filePath);
    // Settings hold recent document paths: the file is the writer's alone before it holds a byte.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !SaveFile::commit(file)) {
        qCWarning(logSettings).noquote()
            << QStringLiteral("Could not save settings to %1: %2").arg(m_filePath, file.errorString());
        return false;
    }
    return true;
}

// Emits changed() in the thread the store lives in: at once when called from there, otherwise
// through that thread's event loop. By the time a queued signal arrives the key may have changed
// again, so a slot should read the current value.
void UserDefaults::announce(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    // keys is captured by copy, since a queued call runs after the caller's list may be gone.
    const auto emitAll = [this, keys] {
        for (const QString& key : keys)
            emit changed(key);
    };
    if (QThread::currentThread() == thread())
        emitAll();
    else
        QMetaObject::invokeMethod(this, emitAll, Qt::QueuedConnection);
}

} // namespace bw
