/*
 * Finds a name for new comments by trying sources in turn, where a candidate counts if something
 * is left after trimming. current() tries the stored default, then the account's password entry,
 * and gives nullopt if both are blank. The account's name is not written back, so it is looked up
 * afresh until remember() stores one.
 */
#include "settings/CommentAuthor.h"

#include "platform/UserDefaults.h"
#include "text/CharacterSets.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace bw::CommentAuthor {

namespace {

const QString kAuthorKey = QStringLiteral("commentAuthor");

} // namespace

std::optional<QString> current()
{
    const QString stored = CharacterSets::trimmedWhitespaceAndNewlines(
        UserDefaults::standard().stringForKey(kAuthorKey).value_or(QString()));
    if (!stored.isEmpty())
        return stored;
    const QString full = CharacterSets::trimmedWhitespaceAndNewlines(fullUserName());
    if (!full.isEmpty())
        return full;
    return std::nullopt;
}

void remember(const QString& name)
{
    const QString trimmed = CharacterSets::trimmedWhitespaceAndNewlines(name);
    if (!trimmed.isEmpty())
        UserDefaults::standard().setString(trimmed, kAuthorKey);
}

QString fullUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report. The strings in `entry` point into this
    // buffer, so it must outlive their conversion below.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return fullUserName(QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : ""),
        QString::fromLocal8Bit(found->pw_name ? found->pw_name : ""));
}

QString fullUserName(const QString& realNameField, const QString& loginName)
{
    // "Writer One,Room 4" gives "Writer One"; ",Room 4" gives the login name.
    const QString realName = CharacterSets::trimmedWhitespaceAndNewlines(realNameField.section(u',', 0, 0));
    return realName.isEmpty() ? loginName : realName;
}

} // namespace bw::CommentAuthor
