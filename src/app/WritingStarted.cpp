/*
 * Makes the shared notice on first use and never deletes it.
 */
#include "app/WritingStarted.h"

namespace bw {

WritingStarted& WritingStarted::shared()
{
    static WritingStarted* notice = new WritingStarted;
    return *notice;
}

} // namespace bw
