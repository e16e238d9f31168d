#pragma once

#include <sys/stat.h>

namespace bw::test {

// Sets the process's umask while it lives, so that file modes do not depend on the shell's.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The permission bits of the item at the path, or -1 when it cannot be examined.
inline int permissionBits(const char* path)
{
    struct stat status;
    return ::lstat(path, &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace bw::test
