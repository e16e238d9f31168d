/*
 * Pins the exact attribute names behind the footnote and comment keys, so that renaming either one
 * fails here.
 */
#include "styling/CommentHits.h"
#include "styling/FootnoteHits.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(EditorKeys, CarryTheNamesTheEditorLooksFor)
{
    EXPECT_EQ(attributeName(FootnoteHits::key), QStringLiteral("BrellonwickFootnote"));
    EXPECT_EQ(attributeName(CommentHits::key), QStringLiteral("BrellonwickCommentThread"));
}

} // namespace
} // namespace bw
