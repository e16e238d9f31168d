#pragma once

#include <QString>

#include <optional>

namespace bw {

// The name put on new comments: the one last remembered, else the account's full name.
namespace CommentAuthor {

std::optional<QString> current();
// Stores the trimmed name; a blank name changes nothing.
void remember(const QString& name);

// The account's full name: its real-name field up to the first comma, else the login name.
QString fullUserName();
QString fullUserName(const QString& realNameField, const QString& loginName);

} // namespace CommentAuthor
} // namespace bw
