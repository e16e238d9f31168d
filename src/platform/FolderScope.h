#pragma once

#include <QString>

namespace bw {

// Whether a path lies inside a folder once every symbolic link on the way is resolved, so that
// neither "..", nor an absolute path, nor a link inside the folder reaches a file elsewhere.
class FolderScope final {
public:
    // The folder is resolved now; one that cannot be resolved (or an empty path) holds nothing.
    explicit FolderScope(const QString& folder);

    // False for a path that is missing or cannot be resolved.
    bool contains(const QString& path) const;

private:
    // Resolved, with its trailing "/"; empty when the folder holds nothing.
    QString m_root;
};

} // namespace bw
