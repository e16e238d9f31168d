#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace bw {

// A persistent, typed settings store kept in one JSON file.
//
// Values are QVariants of exactly these types: bool, qlonglong, double, QString, QByteArray,
// QDateTime (UTC), QVariantList and QVariantMap, nested at will. Other integer types are stored
// as qlonglong and QStringList as a QVariantList; anything else is refused. An absent key is
// never stored, so callers can tell "nothing stored" from a stored false or zero.
//
// Every real change is written at once (temporary file, then rename) and announced with
// `changed` on the object's thread. A file that cannot be parsed is moved aside and reported,
// never overwritten. Members may be called from any thread.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // A read-only store never touches its file: an unusable one is left where it is, and values
    // set are kept for this run only. With an empty path it is a store held in memory.
    enum class Access { readWrite, readOnly };

    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr, Access access = Access::readWrite);
    ~UserDefaults() override;

    // The application's own settings.
    static UserDefaults& standard();
    // A named store shared with other processes, in its own file beside the standard one;
    // null when the name is not a plain file name.
    static UserDefaults* suite(const QString& name);
    // Where standard() and suite() keep their files (empty: the user's config folder). Drops
    // the instances made so far; meant for tests.
    static void setStorageDirectory(const QString& directory);
    // Where suite(name) keeps its file, for programs that only read it.
    static QString suitePath(const QString& name);

    QString filePath() const;

    // The stored value with its own type; an invalid QVariant when the key holds nothing.
    QVariant objectForKey(const QString& key) const;
    bool hasKey(const QString& key) const;
    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Typed readers: numbers, Booleans and numeric text convert into each other; a value they
    // cannot convert, or none, reads as false, 0 or nothing.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<QDateTime> dateForKey(const QString& key) const;
    std::optional<QVariantList> arrayForKey(const QString& key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;

    // Writers return false when the value is refused (nothing changes) or could not be saved
    // (it is kept for this run and the failure is logged). An invalid QVariant removes the key.
    bool setValue(const QVariant& value, const QString& key);
    bool setBool(bool value, const QString& key);
    bool setInteger(qint64 value, const QString& key);
    bool setDouble(double value, const QString& key);
    bool setString(const QString& value, const QString& key);
    bool setData(const QByteArray& value, const QString& key);
    bool setDate(const QDateTime& value, const QString& key);
    bool setArray(const QVariantList& value, const QString& key);
    bool setDictionary(const QVariantMap& value, const QString& key);
    bool removeObjectForKey(const QString& key);

    // Reads the file again (another process may have written it) and announces the keys whose
    // values differ.
    void reload();

signals:
    void changed(const QString& key);

private:
    bool store(const QString& key, const std::optional<QVariant>& value);
    std::optional<QVariantMap> readFile();
    // A value left out of a file otherwise read: a store that writes keeps the file aside.
    void noteLeftOut(const QFileInfo& info, const QString& problem);
    void setAside(const QFileInfo& info, const QString& problem, const QString& outcome);
    bool writeFile(const QVariantMap& values);
    void announce(const QStringList& keys);

    mutable QMutex m_mutex;
    const QString m_filePath;
    const Access m_access;
    QVariantMap m_values;
    // Set while the file on disk could not be read and is still in place: writing would
    // replace it unseen.
    bool m_writeBlocked = false;
};

} // namespace bw
