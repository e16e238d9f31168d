#pragma once

#include <QString>

namespace bw {

// Folders that hold what only the writer may read: drafts, settings, learned words.
namespace PrivateFolder {

// Creates the folder and any missing parents with mode 0700. Folders that already exist keep their
// mode: a parent such as ~/.config belongs to the writer, not to this application. False when the
// folder could not be made.
bool make(const QString& path);

} // namespace PrivateFolder
} // namespace bw
