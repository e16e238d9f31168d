#pragma once

#include <QString>

// Names of the items a write builds beside its destination before swapping them in. They are
// short, whatever the destination's name, and carry the writing process's id, so that what a
// killed run left behind can be told from what a running one is still writing.
namespace bw::StagingNames {

// A free-to-use path in the folder for the purpose ("saving", "replaced").
QString next(const QString& folder, const QString& purpose);

// Whether the name is one of our items being written, and the process that made it has ended. An
// item moved aside may be the only copy left of a document whose replacement never came in: it is
// never taken as abandoned.
bool isAbandoned(const QString& name);

// Removes the abandoned staging items in the folder; those of running processes stay.
void removeAbandoned(const QString& folder);

// The same, once per folder and run: the first write into a folder tidies it.
void removeAbandonedOnce(const QString& folder);

} // namespace bw::StagingNames
