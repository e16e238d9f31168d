#pragma once

#include <QString>

namespace bw {

// A document's file (or bundle folder) held open, so that where it went can be told once its path
// no longer names it: renamed or moved (found through the open descriptor), replaced at its path
// by another item (another program's save), or deleted.
class FollowedFile {
public:
    enum class Whereabouts { inPlace, replaced, moved, deleted };
    struct Found {
        Whereabouts whereabouts = Whereabouts::inPlace;
        // Where a moved file now is.
        QString path;
    };

    FollowedFile() = default;
    ~FollowedFile();
    FollowedFile(const FollowedFile&) = delete;
    FollowedFile& operator=(const FollowedFile&) = delete;

    // Holds the item at the path from now on; nothing when the path is empty or cannot be opened.
    void hold(const QString& path);
    // Where the item held is, given the path it was last known at.
    Found locate(const QString& knownPath) const;

private:
    void release();

    int m_fd = -1;
};

} // namespace bw
