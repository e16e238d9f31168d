#pragma once

#include <QString>
#include <sys/types.h>
#include <vector>

namespace bw {

// The users offline mode was set up for. The set-up script, run as root with the administrator's
// consent, writes each one's uid on a line of its own to a root-owned file; the helper serves only
// them and root, and the application reads the file to tell whether the helper serves its user.
namespace OfflineUsers {

// Where this build records them (BRELLONWICK_OFFLINE_USERS_PATH).
QString defaultPath();

// The uids recorded at `path`, in file order without repeats. A missing file records nobody; so does
// one that is not a regular file owned by `owner` and writable by nobody else, since anyone able to
// change it could let themselves in.
std::vector<uid_t> read(const QString& path, uid_t owner = 0);

} // namespace OfflineUsers

} // namespace bw
