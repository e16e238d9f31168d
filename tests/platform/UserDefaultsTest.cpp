/*
 * Tests a typed key-value store kept in a JSON file: what survives a reload, how values convert
 * when read as another type, when changes are signalled, and what becomes of a file that cannot be
 * used. Many tests write through one object and read through a second on the same path, so that
 * the file and not memory gives the answer. Unusable files are expected to move aside under a
 * ".corrupt-" name with one warning, which SettingsWarnings captures.
 */
#include "platform/UserDefaults.h"

#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bw {
namespace {

const QString kSuiteName = QStringLiteral("7QHRM2DXTN.com.osterlaine.brellonwick");
// The odd 123 milliseconds reveal a format that keeps whole seconds only.
const QDateTime kInstant = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);

// The value spelled out with the type of every part, so that a comparison sees types too.
std::string typed(const QVariant& value)
{
    // QVariant's own comparison treats equal numbers of different types as equal, so 1 and 1.0
    // would pass for each other; the text forms differ. Lists and maps recurse, which carries the
    // distinction to any depth.
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        std::string text = "[";
        for (const QVariant& item : value.toList())
            text += typed(item) + ", ";
        return text + "]";
    }
    case QMetaType::QVariantMap: {
        // QVariantMap iterates in key order, so equal maps give equal text whatever the order of
        // insertion.
        const QVariantMap map = value.toMap();
        std::string text = "{";
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += it.key().toStdString() + ": " + typed(it.value()) + ", ";
        return text + "}";
    }
    case QMetaType::Double:
        // Seventeen significant digits tell any two finite doubles apart, and the sign of negative
        // zero is printed, which == would ignore.
        return QString::asprintf("double %.17g", value.toDouble()).toStdString();
    case QMetaType::QByteArray:
        // Hex keeps zero bytes and bytes that are not valid text visible in the comparison.
        return "data " + value.toByteArray().toHex().toStdString();
    case QMetaType::QDateTime:
        // The text form includes the milliseconds and the UTC marker or offset, so a date returned
        // in another offset differs even for the same instant.
        return "date " + value.toDateTime().toString(Qt::ISODateWithMs).toStdString();
    default:
        // An invalid QVariant has no type name, and a null pointer must not reach std::string.
        return std::string(value.typeName() ? value.typeName() : "absent") + " " + value.toString().toStdString();
    }
}

// The quotes keep an empty string distinct from no string at all.
std::string shown(const std::optional<QString>& text)
{
    return text ? QStringLiteral("\"%1\"").arg(*text).toStdString() : std::string("(none)");
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList setAsideFiles(const QString& path)
{
    const QFileInfo info(path);
    // The part after ".corrupt-" is matched by a wildcard, so the tests don't depend on how it is
    // made up.
    return info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
}

QVariantList nestedLists(int depth)
{
    // Depth counts the lists themselves: 1 gives [1], and 3 wraps that twice into [[[1]]].
    QVariantList list{1LL};
    for (int i = 1; i < depth; ++i)
        list = QVariantList{QVariant(list)};
    return list;
}

// Collects the warnings of the settings category while it lives.
class SettingsWarnings {
public:
    SettingsWarnings()
    {
        // The list is shared by all instances, so it is emptied for each new one. Two must not be
        // alive at once, or the inner one would discard what the outer had collected.
        s_messages.clear();
        s_previous = qInstallMessageHandler(record);
    }
    ~SettingsWarnings() { qInstallMessageHandler(s_previous); }
    const QStringList& messages() const { return s_messages; }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // While this handler is installed, other messages are dropped and not passed on to the
        // previous handler.
        if (type == QtWarningMsg && qstrcmp(context.category, "com.osterlaine.brellonwick.settings") == 0)
            s_messages.append(message);
    }
    // Qt takes a plain function pointer as its message handler, which has no room for an object,
    // so the state has to be static.
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(UserDefaults, EachTypeSurvivesAReloadWithItsType)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // The values sit where a careless format loses something. The largest integer,
    // 9223372036854775807, would round to ...808 if it passed through a double; 2.0 must not
    // return as an integer, nor -0.0 as 0. The data value has zero bytes at both ends, so a zero
    // must not end it, and one dictionary key is empty.
    const std::vector<std::pair<QString, QVariant>> cases = {
        {"false", false},
        {"true", true},
        {"zero", 0LL},
        {"largest", std::numeric_limits<qlonglong>::max()},
        {"smallest", std::numeric_limits<qlonglong>::min()},
        {"tenth", 0.1},
        {"negativeZero", -0.0},
        {"integralDouble", 2.0},
        {"huge", 1e300},
        {"subnormal", 5e-324},
        {"emptyText", QStringLiteral("")},
        {"text", QStringLiteral("Grüße \"quoted\"\n\u2028😀")},
        {"data", QByteArray("\0\xff\x01 raw", 8)},
        {"date", kInstant},
        {"array", QVariantList{1LL, QStringLiteral("two"), QVariantList{true, 3.5}}},
        {"dictionary", QVariantMap{{"inner", QVariantMap{{"bytes", QByteArray("x")}, {"when", kInstant}}}, {"", 0LL}}},
        {"emptyArray", QVariantList{}},
        {"emptyDictionary", QVariantMap{}},
    };
    {
        // The scope ends the writer before the file is opened again, so nothing can be answered
        // from its memory.
        UserDefaults defaults(path);
        for (const auto& [key, value] : cases)
            EXPECT_TRUE(defaults.setValue(value, key)) << key.toStdString();
    }

    const UserDefaults reopened(path);
    // The count catches keys that were lost or added, which the loop over the known cases would
    // not notice.
    EXPECT_EQ(reopened.keys().size(), qsizetype(cases.size()));
    for (const auto& [key, value] : cases)
        EXPECT_EQ(typed(reopened.objectForKey(key)), typed(value)) << key.toStdString();
}

TEST(UserDefaults, OtherTypesAreStoredAsTheirPropertyListType)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    // The same instant, two hours ahead of UTC. It comes back in UTC: the store keeps the moment
    // and not the offset.
    const QDateTime withOffset = kInstant.toOffsetFromUtc(2 * 3600);
    // Pairs of what is given and what must come back: integers widen to 64 bits and float to
    // double. 4'000'000'000 does not fit a signed 32-bit integer, so a detour through int would
    // show. The last row has a short inside a map inside a list, so conversion must reach nested
    // values too.
    const std::vector<std::pair<QVariant, QVariant>> cases = {
        {QVariant(3), QVariant(3LL)},
        {QVariant(4'000'000'000u), QVariant(4'000'000'000LL)},
        {QVariant(0.5f), QVariant(0.5)},
        {QStringList{"a", "b"}, QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {withOffset, kInstant},
        {QVariantHash{{"k", 1}}, QVariantMap{{"k", 1LL}}},
        {QVariantList{QVariantMap{{"n", QVariant::fromValue(short(7))}}}, QVariantList{QVariantMap{{"n", 7LL}}}},
    };
    for (const auto& [given, expected] : cases) {
        ASSERT_TRUE(defaults.setValue(given, QStringLiteral("k")));
        EXPECT_EQ(typed(defaults.objectForKey(QStringLiteral("k"))), typed(expected)) << typed(given);
    }
}

TEST(UserDefaults, RefusesWhatItCannotStoreExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    UserDefaults defaults(path);
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    const double infinity = std::numeric_limits<double>::infinity();
    // JSON has no number for NaN or the infinities, the null date has no instant, year 10000 needs
    // a fifth digit, and the largest unsigned value exceeds a signed 64-bit integer. A single bad
    // element refuses the whole list, and 200 nested lists are too deep.
    const std::vector<QVariant> refused = {
        std::nan(""),
        infinity,
        -infinity,
        QDateTime(),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
        std::numeric_limits<qulonglong>::max(),
        QPoint(1, 2),
        QVariantList{1LL, std::nan("")},
        nestedLists(200),
    };
    for (const QVariant& value : refused) {
        // The text is cut to 80 characters because the nested lists would otherwise flood the
        // message.
        EXPECT_FALSE(defaults.setValue(value, QStringLiteral("k"))) << typed(value).substr(0, 80);
        EXPECT_FALSE(defaults.hasKey(QStringLiteral("k")));
    }
    // A refusal leaves no trace: no signal is sent, and the file is not even created.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(UserDefaults, AbsentIsNotAStoredFalse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString key = QStringLiteral("sprintWarn");
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.hasKey(key));
    EXPECT_FALSE(defaults.objectForKey(key).isValid());

    defaults.setBool(false, key);
    const UserDefaults reopened(path);
    EXPECT_TRUE(reopened.hasKey(key));
    EXPECT_EQ(typed(reopened.objectForKey(key)), typed(false));
    // boolForKey gives false for an absent key as well, so only hasKey or objectForKey can tell
    // the two apart.
    EXPECT_FALSE(reopened.boolForKey(key));

    // Setting an invalid QVariant removes the key and counts as success; the removal must reach
    // the file too.
    EXPECT_TRUE(defaults.setValue(QVariant(), key));
    EXPECT_FALSE(defaults.hasKey(key));
    EXPECT_FALSE(UserDefaults(path).hasKey(key));
}

TEST(UserDefaults, TypedReadersConvertNumbersBooleansAndText)
{
    // One stored value with the result expected from each typed reader. Where no conversion
    // applies, the number readers give zero, the boolean reader false and the text reader nothing.
    struct Case {
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        std::optional<QString> asString;
    };
    // Numbers beyond the 64-bit range are clamped to these ends instead of wrapping around.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const double infinity = std::numeric_limits<double>::infinity();
    // Text is read up to the first character that does not fit: " \t-0042xyz" skips the blanks,
    // takes -0042 and stops at x, giving -42. "1e3" is 1 as an integer, which stops at the e, but
    // 1000 as a double. Doubles lose their fraction towards zero, so -2.9 becomes -2. The text
    // "nan" reads as 0 and not as NaN.
    const std::vector<Case> cases = {
        {"18.5", true, 18, 18.5, "18.5"},
        {"abc", false, 0, 0, "abc"},
        {"YES", true, 0, 0, "YES"},
        {"no", false, 0, 0, "no"},
        {"true", true, 0, 0, "true"},
        {" \t-0042xyz", true, -42, -42, " \t-0042xyz"},
        {"0.5", false, 0, 0.5, "0.5"},
        {".5", false, 0, 0.5, ".5"},
        {"1e3", true, 1, 1000, "1e3"},
        {"1e999", true, 1, infinity, "1e999"},
        {"nan", false, 0, 0, "nan"},
        {"99999999999999999999", true, max, 1e20, "99999999999999999999"},
        {"-99999999999999999999", true, min, -1e20, "-99999999999999999999"},
        {3LL, true, 3, 3, "3"},
        {0LL, false, 0, 0, "0"},
        {2.5, true, 2, 2.5, "2.5"},
        {-2.9, true, -2, -2.9, "-2.9"},
        {72.0, true, 72, 72, "72"},
        {1e300, true, max, 1e300, "1e+300"},
        {-1e300, true, min, -1e300, "-1e+300"},
        {true, true, 1, 1, "1"},
        {false, false, 0, 0, "0"},
        {QByteArray("1"), false, 0, 0, std::nullopt},
        {kInstant, false, 0, 0, std::nullopt},
        {QVariantList{1LL}, false, 0, 0, std::nullopt},
        {QVariant(), false, 0, 0, std::nullopt},
    };
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    const QString key = QStringLiteral("k");
    for (const Case& c : cases) {
        // The key is reused for each row. The last row stores an invalid QVariant, which removes
        // the key, so it tests the readers on an absent one.
        defaults.setValue(c.stored, key);
        SCOPED_TRACE(typed(c.stored));
        EXPECT_EQ(defaults.boolForKey(key), c.asBool);
        EXPECT_EQ(defaults.integerForKey(key), c.asInteger);
        // The comparison is exact on purpose: infinity equals itself, whereas a tolerance check
        // would subtract it from itself and get NaN.
        EXPECT_EQ(defaults.doubleForKey(key), c.asDouble);
        EXPECT_EQ(shown(defaults.stringForKey(key)), shown(c.asString));
    }
}

TEST(UserDefaults, ContainerReadersGiveOnlyTheirOwnType)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    const QVariantList list{QStringLiteral("spellingEnabled")};
    const QVariantMap map{{QStringLiteral("a"), 1LL}};
    // The bytes "{}" would parse as an empty JSON object but must stay data. The text and the
    // integer belong to none of the four readers.
    const std::vector<QVariant> values = {QByteArray("{}"), kInstant, list, map, QStringLiteral("x"), 1LL};
    const QString key = QStringLiteral("k");
    for (const QVariant& value : values) {
        defaults.setValue(value, key);
        SCOPED_TRACE(typed(value));
        // Each reader must give a value for its own type and nothing for the rest, without
        // converting.
        EXPECT_EQ(defaults.dataForKey(key).has_value(), value.typeId() == QMetaType::QByteArray);
        EXPECT_EQ(defaults.dateForKey(key).has_value(), value.typeId() == QMetaType::QDateTime);
        EXPECT_EQ(defaults.arrayForKey(key).has_value(), value.typeId() == QMetaType::QVariantList);
        EXPECT_EQ(defaults.dictionaryForKey(key).has_value(), value.typeId() == QMetaType::QVariantMap);
    }
    defaults.setArray(list, key);
    EXPECT_EQ(defaults.arrayForKey(key), list);
    defaults.setDictionary(map, key);
    EXPECT_EQ(defaults.dictionaryForKey(key), map);
    defaults.setDate(kInstant, key);
    EXPECT_EQ(defaults.dateForKey(key), kInstant);
}

TEST(UserDefaults, ChangedFiresOnceForEachRealChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    UserDefaults defaults(path);
    QSignalSpy spy(&defaults, &UserDefaults::changed);

    defaults.setInteger(1, QStringLiteral("k"));
    EXPECT_EQ(spy.count(), 1);
    // With the file gone, any later write shows itself by creating it again.
    QFile::remove(path);
    // This passes an int where a 64-bit integer is stored. The value has to be brought to its
    // stored type before the comparison, or it would count as a change.
    defaults.setValue(1, QStringLiteral("k"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(path)) << "an unchanged value must not be written";

    // Equal numbers of different types are different values.
    defaults.setBool(true, QStringLiteral("k"));
    defaults.setDouble(1.0, QStringLiteral("k"));
    defaults.setArray({true}, QStringLiteral("list"));
    defaults.setArray({1LL}, QStringLiteral("list"));
    defaults.setArray({1LL}, QStringLiteral("list"));
    defaults.removeObjectForKey(QStringLiteral("k"));
    defaults.removeObjectForKey(QStringLiteral("k"));
    defaults.removeObjectForKey(QStringLiteral("never"));

    QStringList keys;
    for (const QList<QVariant>& arguments : spy)
        keys.append(arguments.at(0).toString());
    // The integer, the boolean and the double each announce "k", the first two arrays announce
    // "list", and the first removal announces "k" again. The repeated array, the second removal
    // and the key that was never set stay silent.
    EXPECT_EQ(keys, QStringList({"k", "k", "k", "list", "list", "k"}));
}

TEST(UserDefaults, ReloadAnnouncesOnlyTheKeysThatDiffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    UserDefaults writer(path);
    // Both objects open the path before anything is written, so the reader starts out empty and
    // its first reload finds three new keys.
    UserDefaults reader(path);
    QSignalSpy spy(&reader, &UserDefaults::changed);
    // Returns the keys announced since the last call and clears the spy, so each check covers one
    // reload only.
    const auto announced = [&spy] {
        QStringList keys;
        for (const QList<QVariant>& arguments : spy)
            keys.append(arguments.at(0).toString());
        spy.clear();
        return keys;
    };

    writer.setInteger(1, QStringLiteral("a"));
    writer.setInteger(2, QStringLiteral("b"));
    writer.setInteger(3, QStringLiteral("c"));
    reader.reload();
    EXPECT_EQ(announced(), QStringList({"a", "b", "c"}));

    // Key "a" keeps its value, "b" keeps its number but turns from integer to double, "c" goes and
    // "d" is new, which leaves b, c and d to announce.
    writer.setInteger(1, QStringLiteral("a"));
    writer.setDouble(2, QStringLiteral("b"));
    writer.removeObjectForKey(QStringLiteral("c"));
    writer.setString(QStringLiteral("new"), QStringLiteral("d"));
    reader.reload();
    EXPECT_EQ(announced(), QStringList({"b", "c", "d"}));
    EXPECT_EQ(typed(reader.dictionaryRepresentation()), typed(writer.dictionaryRepresentation()));

    // The first reload has already taken in the file's state, so a second has nothing to report.
    reader.reload();
    EXPECT_EQ(announced(), QStringList());
}

TEST(UserDefaults, ChangesFromAnotherThreadAreAnnouncedOnTheObjectsThread)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    QList<QThread*> threads;
    // Connected without a receiver object, the lambda runs directly on whichever thread emits the
    // signal, and so records that thread.
    QObject::connect(&defaults, &UserDefaults::changed, [&threads] { threads.append(QThread::currentThread()); });

    std::thread worker([&defaults] { defaults.setInteger(5, QStringLiteral("usageDays")); });
    worker.join();
    // The new value is readable as soon as the worker is done, before its change has been
    // announced here.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("usageDays")), 5);
    // The announcement waits in this thread's event queue; without this call the list would still
    // be empty. The comparison also requires it to arrive exactly once.
    QCoreApplication::processEvents();
    EXPECT_EQ(threads, QList<QThread*>{QThread::currentThread()});
}

TEST(UserDefaults, TheSuiteIsAFileOfItsOwnBesideTheStandardStore)
{
    QTemporaryDir dir;
    // The directory is set for the whole class and not for one object, so it has to be in place
    // before either store is asked for.
    UserDefaults::setStorageDirectory(dir.path());
    UserDefaults* suite = UserDefaults::suite(kSuiteName);
    ASSERT_NE(suite, nullptr);
    // Asking again for the same name gives the same object, so callers in different places share
    // one set of values and signals.
    EXPECT_EQ(UserDefaults::suite(kSuiteName), suite);

    // Both stores use the same key with different values, so any mixing of the two would show.
    UserDefaults::standard().setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
    EXPECT_FALSE(suite->hasKey(QStringLiteral("appTheme")));
    suite->setString(QStringLiteral("amber"), QStringLiteral("appTheme"));

    const QFileInfo standardFile(UserDefaults::standard().filePath());
    const QFileInfo suiteFile(suite->filePath());
    EXPECT_NE(standardFile.absoluteFilePath(), suiteFile.absoluteFilePath());
    EXPECT_EQ(standardFile.absoluteDir(), QDir(dir.path()));
    EXPECT_EQ(suiteFile.absoluteDir(), QDir(dir.path()));
    EXPECT_TRUE(suiteFile.fileName().startsWith(kSuiteName));

    // Both stores are fetched anew after this call instead of going on with the earlier pointer,
    // and each must still give its own value.
    UserDefaults::setStorageDirectory(dir.path());
    EXPECT_EQ(shown(UserDefaults::standard().stringForKey(QStringLiteral("appTheme"))), "\"dark\"");
    EXPECT_EQ(shown(UserDefaults::suite(kSuiteName)->stringForKey(QStringLiteral("appTheme"))), "\"amber\"");
}

TEST(UserDefaults, SuiteNamesMustBePlainFileNames)
{
    QTemporaryDir dir;
    UserDefaults::setStorageDirectory(dir.path());
    // A name with a separator or ".." could lead out of the storage directory, and an empty one
    // names no file. The last is a plain file name and is refused all the same, so form is not the
    // only condition.
    for (const char* name : {"../x", "..", "", "a/b", "/etc/passwd", "a\\b", "com.osterlaine.brellonwick"})
        EXPECT_EQ(UserDefaults::suite(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_NE(UserDefaults::suite(QStringLiteral("group.example")), nullptr);
    // Asking for a suite writes nothing, not even for the name that was accepted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(UserDefaults, AnUnusableFileIsSetAsideReportedAndNotOverwritten)
{
    // The brackets balance, so this is well-formed JSON whose only fault is being nested 150
    // arrays deep.
    const QByteArray deep = QByteArray(R"({"version":1,"values":{"k":)")
        + QByteArray(R"({"t":"array","v":[)").repeated(150) + QByteArray("]}").repeated(150) + "}}";
    // Each row breaks one rule of the format, in which a version and a map of values enclose
    // entries made of a type "t" and a value "v" and nothing else. The rows with a bad entry hold
    // no other entry, so the store ends up empty there too.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not JSON", "{not json"},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"newer version", R"({"version":2,"values":{}})"},
        {"untagged value", R"({"version":1,"values":{"k":3}})"},
        {"integer as text", R"({"version":1,"values":{"k":{"t":"int","v":"3"}}})"},
        {"fraction as integer", R"({"version":1,"values":{"k":{"t":"int","v":3.5}}})"},
        {"unknown type", R"({"version":1,"values":{"k":{"t":"colour","v":"red"}}})"},
        {"bad base64", R"({"version":1,"values":{"k":{"t":"data","v":"@@@"}}})"},
        {"NaN", R"({"version":1,"values":{"k":{"t":"double","v":"nan"}}})"},
        {"date without time", R"({"version":1,"values":{"k":{"t":"date","v":"2024-01-02"}}})"},
        {"extra field", R"({"version":1,"values":{"k":{"t":"bool","v":true,"x":1}}})"},
        {"bad element", R"({"version":1,"values":{"k":{"t":"array","v":[{"t":"bool","v":1}]}}})"},
        {"too deep", deep},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        write(path, bytes);

        // Loading happens in the constructor below, so the capture has to be in place before it.
        SettingsWarnings warnings;
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.keys(), QStringList());
        EXPECT_EQ(warnings.messages().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QStringList aside = setAsideFiles(path);
        ASSERT_EQ(aside.size(), 1);
        // The file is moved and not rewritten: its bytes are the same, so the contents can still
        // be recovered by hand.
        EXPECT_EQ(contents(dir.filePath(aside.first())), bytes);

        // With the unusable file out of the way the path is free, and saving works as usual
        // without touching the copy.
        EXPECT_TRUE(defaults.setInteger(1, QStringLiteral("k")));
        EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("k")), 1);
        EXPECT_EQ(contents(dir.filePath(aside.first())), bytes);
    }
}

TEST(UserDefaults, AValueWrittenWrongByHandCostsThatValueAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // The first entry is tagged as a double but carries the bare number 18, which the store does
    // not accept for that type; its neighbour is well formed.
    const QByteArray bytes = R"({"version":1,"values":{"baseSize":{"t":"double","v":18},)"
                             R"("hasSeenWelcome":{"t":"bool","v":true}}})";
    write(path, bytes);

    {
        // A reader (the previewer) leaves the file alone and names what it left out.
        SettingsWarnings warnings;
        // With read-only access the bad entry is skipped and reported, but the file is not moved.
        const UserDefaults reader(path, nullptr, UserDefaults::Access::readOnly);
        EXPECT_EQ(reader.keys(), QStringList{"hasSeenWelcome"});
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages().first().contains("\"baseSize\""));
        EXPECT_TRUE(setAsideFiles(path).isEmpty());
    }

    SettingsWarnings warnings;
    // The same file opened for writing: the good entry is kept, and the original is set aside
    // because a later save would lose the entry that was left out.
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.keys(), QStringList{"hasSeenWelcome"});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("hasSeenWelcome")));
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().first().contains("\"baseSize\""));
    const QStringList aside = setAsideFiles(path);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(dir.filePath(aside.first())), bytes);

    EXPECT_TRUE(defaults.setInteger(1, QStringLiteral("k")));
    // The save after the repair must hold the entry carried over as well as the new one.
    const UserDefaults reread(path);
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("hasSeenWelcome")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("k")), 1);
}

TEST(UserDefaults, AnOversizedFileIsSetAsideUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // One byte more than 64 MiB, which is 67108865.
    const qint64 size = 64 * 1024 * 1024 + 1;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing the contents.
        ASSERT_TRUE(file.resize(size));
    }
    SettingsWarnings warnings;
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.keys(), QStringList());
    EXPECT_EQ(warnings.messages().size(), 1);
    const QStringList aside = setAsideFiles(path);
    ASSERT_EQ(aside.size(), 1);
    // Comparing the size is enough here and avoids reading 64 MiB back.
    EXPECT_EQ(QFileInfo(dir.filePath(aside.first())).size(), size);
}

TEST(UserDefaults, AFileThatCannotBeSetAsideIsNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // A folder in the place of the file can neither be read as settings nor be set aside.
    ASSERT_TRUE(QDir().mkdir(path));
    SettingsWarnings warnings;
    UserDefaults defaults(path);
    EXPECT_EQ(warnings.messages().size(), 1);

    // False means only that the value was not saved; memory still has it, as the next check shows.
    EXPECT_FALSE(defaults.setInteger(1, QStringLiteral("k")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), 1) << "kept for this run";
    // The search for set-aside files lists plain files only and would miss a renamed folder, so
    // this check is the one that proves it stayed.
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(setAsideFiles(path), QStringList());
}

// A full disk or a quota cuts the write short: the settings saved before stay as they were.
TEST(UserDefaults, ASaveCutShortKeepsTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(UserDefaults(path).setString(QStringLiteral("dark"), QStringLiteral("appTheme")));
    const QByteArray before = contents(path);

    // The limit leaves room for the old file and 16 bytes more, so loading works but a save with
    // 1000 further characters runs into it.
    const test::LimitedRun run = test::runUnderFileSizeLimit(before.size() + 16, [&] {
        if (!UserDefaults(path).setString(QString(1000, u'x'), QStringLiteral("note")))
            throw std::runtime_error("not saved");
    });
    // The exception's text comes back as the message, which shows that setString returned false
    // and that the run did not end in some other way.
    EXPECT_EQ(run.message, QStringLiteral("not saved"));
    EXPECT_EQ(contents(path), before);
    // Hidden files are listed too, so a partly written file left behind under a dotted name would
    // be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("settings.json")}));
}

} // namespace
} // namespace bw
