#include "canvas/TableImageRoom.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

MathPlacement placed(qsizetype at, const char* url, qreal height, qreal descent)
{
    return {{at, 1}, QUrl(QString::fromLatin1(url)), {40, height}, descent};
}

TEST(TableImageRoom, ATallTableImageMakesItsLineTallerByWhatIsMissingPlusTwo)
{
    const std::vector<MathPlacement> placements{
        placed(2, "brellonwick-math:a", 80, 0),
        placed(12, "brellonwick-table:t", 50, 10),
        placed(30, "brellonwick-table:u", 8, 2),
    };
    // 40 above the baseline, the line offers 16: 26 more.
    EXPECT_EQ(TableImageRoom::needed(placements, {10, 10}, 16), 26);
    // A formula never changes a line's height.
    EXPECT_EQ(TableImageRoom::needed(placements, {0, 10}, 16), 0);
    // An image that fits asks for nothing.
    EXPECT_EQ(TableImageRoom::needed(placements, {25, 10}, 16), 0);
    EXPECT_EQ(TableImageRoom::needed({}, {0, 40}, 16), 0);
}

} // namespace
} // namespace bw
