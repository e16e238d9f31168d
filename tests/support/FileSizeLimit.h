#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

namespace bw::test {

// What an action did in a child process that may not make any file larger than a limit.
struct LimitedRun {
    enum class Outcome { finished, threw, died };
    Outcome outcome = Outcome::died;
    // The message of the exception the action threw, or how the child died.
    QString message;
};

// Runs the action in a forked child with RLIMIT_FSIZE set to the limit and SIGXFSZ ignored, so
// that a write past the limit fails with EFBIG as on a full disk or a quota, instead of killing
// the process. The caller checks the files afterwards.
LimitedRun runUnderFileSizeLimit(off_t limitBytes, const std::function<void()>& action);

} // namespace bw::test
