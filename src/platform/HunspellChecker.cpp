/*
 * Picks a Hunspell dictionary from a list of folders, loads it and answers spelling questions from
 * it. The constructor sets up the dictionary, its text converters and the learned words; if any
 * check on the dictionary fails, the checker stays unavailable and accepts every word. Afterwards
 * each query takes the lock, converts the word to the dictionary's encoding and asks Hunspell.
 * Learning a word changes the loaded dictionary first and then rewrites the word list on disk.
 */
#include "platform/HunspellChecker.h"

#include "platform/Logging.h"
#include "platform/PrivateFolder.h"
#include "platform/SaveFile.h"
#include "platform/SpellingWords.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <hunspell/hunspell.hxx>

namespace bw {

namespace {

const QString fallbackName = QStringLiteral("en_US");

// Both files must sit in the same folder, and the earliest folder that has the pair wins.
std::optional<HunspellChecker::Dictionary> dictionaryIn(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString affix = dir.filePath(name + QStringLiteral(".aff"));
        const QString words = dir.filePath(name + QStringLiteral(".dic"));
        if (QFileInfo::exists(affix) && QFileInfo::exists(words))
            return HunspellChecker::Dictionary{name, affix, words};
    }
    return std::nullopt;
}

// Names from all folders are sorted together, so the choice depends on neither folder nor listing
// order: with de_CH and de_AT present, "de" gives de_AT.
std::optional<QString> sameLanguage(const QStringList& folders, const QString& language)
{
    QStringList names;
    for (const QString& folder : folders)
        for (const QString& file : QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files))
            names.append(QFileInfo(file).completeBaseName());
    names.sort();
    return names.isEmpty() ? std::nullopt : std::optional(names.first());
}

// Hunspell loads anything without complaint and then knows no word; a word list must at least
// open with its count.
bool isUsable(const HunspellChecker::Dictionary& dictionary)
{
    QFile affix(dictionary.affix);
    QFile words(dictionary.words);
    if (!affix.open(QIODevice::ReadOnly) || !words.open(QIODevice::ReadOnly))
        return false;
    // A first line of "62118" passes; text, an empty line or a count of 0 does not. The affix file
    // only has to open.
    bool ok = false;
    const int count = QString::fromLatin1(words.readLine().trimmed()).toInt(&ok);
    return ok && count > 0;
}

// A file that cannot be opened, such as before the first word is learned, gives an empty list.
// Blank lines are dropped, among them the empty piece after the newline that learn() writes at the
// end.
QStringList readWordList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const QString word = QString::fromUtf8(line).trimmed(); !word.isEmpty())
            words.append(word);
    return words;
}

} // namespace

QStringList HunspellChecker::systemFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
        QStringLiteral("/usr/share/myspell")};
}

std::optional<HunspellChecker::Dictionary> HunspellChecker::find(const QStringList& folders, const QString& localeName)
{
    if (auto exact = dictionaryIn(folders, localeName))
        return exact;
    // "de_DE" becomes "de". A name without an underscore, such as "C", is kept whole.
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    if (auto other = sameLanguage(folders, language))
        return dictionaryIn(folders, *other);
    return dictionaryIn(folders, fallbackName);
}

std::unique_ptr<HunspellChecker> HunspellChecker::forSystem()
{
    const QString locale = QLocale::system().name();
    const std::optional<Dictionary> dictionary = find(systemFolders(), locale);
    const QString wordList
        = QFileInfo(UserDefaults::standard().filePath()).dir().filePath(QStringLiteral("learned-words.txt"));
    // The checker is made even when no dictionary was found, so callers get an object to ask and
    // never a null pointer.
    auto checker = std::make_unique<HunspellChecker>(dictionary, wordList);
    if (!checker->isAvailable())
        qCWarning(logSpelling).noquote() << QStringLiteral(
            "No usable Hunspell dictionary for %1 in %2: spelling is not checked. "
            "Install hunspell-en-us or the dictionary of your language.")
                                                .arg(locale, systemFolders().join(QStringLiteral(", ")));
    return checker;
}

HunspellChecker::HunspellChecker(const std::optional<Dictionary>& dictionary, const QString& wordList)
    : m_wordList(wordList)
{
    // Returning early leaves m_hunspell null, which is what isAvailable() reports.
    if (!dictionary || !isUsable(*dictionary))
        return;
    auto hunspell = std::make_unique<Hunspell>(
        QFile::encodeName(dictionary->affix).constData(), QFile::encodeName(dictionary->words).constData());
    const QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding());
    // Stateless, because each word is converted on its own and nothing may carry over from the one
    // before.
    m_encoder = QStringEncoder(encoding.constData(), QStringConverter::Flag::Stateless);
    m_decoder = QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!m_encoder.isValid() || !m_decoder.isValid()) {
        qCWarning(logSpelling) << "The dictionary" << dictionary->words
                               << "is in an encoding Qt cannot convert:" << encoding;
        return;
    }
    // Set only after both converters have proved valid, and before the learned words, since
    // addLearned() goes through m_hunspell. No lock is needed while no other thread can know the
    // object.
    m_hunspell = std::move(hunspell);
    m_learned = readWordList(m_wordList);
    for (const QString& word : std::as_const(m_learned))
        addLearned(word);
}

// Defined here, where Hunspell is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
HunspellChecker::~HunspellChecker() = default;

// Changes the encoder although it is const, so callers hold m_lock, except the constructor.
std::optional<QByteArray> HunspellChecker::encoded(const QString& word) const
{
    QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError()) {
        // The error stays recorded until it is reset; left in place, it would make later words
        // look impossible to encode too, and accepts() would let them pass.
        m_encoder.resetState();
        return std::nullopt;
    }
    return bytes;
}

bool HunspellChecker::accepts(const QString& word) const
{
    const std::lock_guard lock(m_lock);
    if (!m_hunspell)
        return true;
    // A word the dictionary's encoding cannot even spell is one it cannot judge.
    const std::optional<QByteArray> bytes = encoded(word);
    return !bytes || m_hunspell->spell(bytes->toStdString());
}

QStringList HunspellChecker::suggestions(const QString& word) const
{
    const std::lock_guard lock(m_lock);
    QStringList result;
    if (!m_hunspell)
        return result;
    // The word comes as it stands in the text, so it is normalized here; accepts() gets it already
    // normalized.
    const std::optional<QByteArray> bytes = encoded(SpellingWords::normalized(word));
    if (!bytes)
        return result;
    for (const std::string& suggestion : m_hunspell->suggest(bytes->toStdString()))
        result.append(m_decoder.decode(QByteArray::fromStdString(suggestion)));
    return result;
}

void HunspellChecker::learn(const QString& word)
{
    // The same normalization as for checking, so that a word learned with a curly apostrophe
    // matches later.
    const QString normal = SpellingWords::normalized(word).trimmed();
    if (normal.isEmpty())
        return;
    // Held until the file is written, so two calls cannot interleave their changes to the list or
    // their saves.
    const std::lock_guard lock(m_lock);
    if (!m_hunspell || m_learned.contains(normal))
        return;
    // The word counts from here on, so a failed save loses it only for later runs.
    addLearned(normal);
    m_learned.append(normal);
    PrivateFolder::make(QFileInfo(m_wordList).absolutePath());
    QSaveFile file(m_wordList);
    // The steps stop at the first failure. Permissions are narrowed before any word is written,
    // and the old list stays in place until the commit succeeds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(m_learned.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !SaveFile::commit(file))
        qCWarning(logSpelling) << "Could not keep the learned words in" << m_wordList << ":" << file.errorString();
}

// A word the encoding lacks is not added, but accepts() passes such words anyway.
void HunspellChecker::addLearned(const QString& word)
{
    if (const std::optional<QByteArray> bytes = encoded(word))
        m_hunspell->add(bytes->toStdString());
}

} // namespace bw
