/*
 * Pins the exact names attributeName gives for the footnote and comment-thread attributes, so
 * changing either string fails here.
 */
#include "text/TextAttributes.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(TextAttributeNames, TheEditorsOwnKeysCarryTheNamesItLooksFor)
{
    EXPECT_EQ(attributeName(TextAttribute::footnote), QStringLiteral("BrellonwickFootnote"));
    EXPECT_EQ(attributeName(TextAttribute::commentThread), QStringLiteral("BrellonwickCommentThread"));
}

} // namespace
} // namespace bw
