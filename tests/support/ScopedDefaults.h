#pragma once

#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace bw::test {

// Points the standard user defaults at a fresh, empty folder for the life of the object.
class ScopedDefaults {
public:
    ScopedDefaults() { UserDefaults::setStorageDirectory(m_directory.path()); }
    ~ScopedDefaults() { UserDefaults::setStorageDirectory(m_directory.path() + QStringLiteral("/gone")); }
    ScopedDefaults(const ScopedDefaults&) = delete;
    ScopedDefaults& operator=(const ScopedDefaults&) = delete;

    UserDefaults& standard() { return UserDefaults::standard(); }

private:
    QTemporaryDir m_directory;
};

} // namespace bw::test
