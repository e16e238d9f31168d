#pragma once

#include <QString>

namespace bw {

// The folder of this user's running-instance socket and lock: "brellonwick" in
// $XDG_RUNTIME_DIR, or "brellonwick-<uid>" in the temporary folder when that is unset. Another
// user who could plant or replace the socket could receive the files a launch hands over, so the
// folder must be a real directory (no symbolic link) owned by this user with mode 0700.
namespace RuntimeFolder {

struct Prepared {
    QString path;
    // Why there is no usable folder; empty when `path` is set.
    QString error;
};

// Creates the folder when missing and checks it.
Prepared prepare();

} // namespace RuntimeFolder
} // namespace bw
