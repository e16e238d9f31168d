/*
 * Holds the one shared object, created on first use and never deleted.
 */
#include "sessions/WritingStarted.h"

namespace bw {

WritingStarted& WritingStarted::shared()
{
    static WritingStarted* const instance = new WritingStarted;
    return *instance;
}

} // namespace bw
