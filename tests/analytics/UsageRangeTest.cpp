/*
 * Pins the bucket labels that raw numbers are turned into, and the text form of the usage
 * features. The expectations are literal texts, so a renamed label or a shifted feature fails
 * here.
 */
#include "analytics/UsageRange.h"
#include "analytics/UsageFeature.h"

#include <gtest/gtest.h>

#include <functional>

namespace bw {
namespace {

TEST(UsageRange, BucketsAreChosenByStrictUpperBound)
{
    struct Case {
        std::function<QString()> bucket;
        const char* label;
    };
    // A value equal to a bound belongs to the next bucket: words(99) is 1-100 and words(100) is
    // 100-250. The last bucket has no upper end, so 5000 is already over5000. Zero words have a
    // label of their own, unlike zero minutes, which are under1min.
    const Case cases[] = {
        {[] { return UsageRange::words(0); }, "0"},
        {[] { return UsageRange::words(1); }, "1-100"},
        {[] { return UsageRange::words(99); }, "1-100"},
        {[] { return UsageRange::words(100); }, "100-250"},
        {[] { return UsageRange::words(4999); }, "2000-5000"},
        {[] { return UsageRange::words(5000); }, "over5000"},
        {[] { return UsageRange::sessionMinutes(0); }, "under1min"},
        {[] { return UsageRange::sessionMinutes(12); }, "5-15min"},
        {[] { return UsageRange::sessionMinutes(119.9); }, "1-2h"},
        {[] { return UsageRange::sessionMinutes(120); }, "over2h"},
        {[] { return UsageRange::edits(99); }, "under100"},
        {[] { return UsageRange::edits(20000); }, "over20000"},
        {[] { return UsageRange::documentCharacters(4999); }, "under5k"},
        {[] { return UsageRange::documentCharacters(100000); }, "100k-500k"},
        {[] { return UsageRange::memory(999); }, "500MB-1GB"},
        {[] { return UsageRange::memory(1000); }, "over1GB"},
        {[] { return UsageRange::hangSeconds(0.3); }, "0.25-0.5s"},
        {[] { return UsageRange::hangSeconds(1.0); }, "1-2s"},
        {[] { return UsageRange::hangSeconds(5.0); }, "over5s"},
        {[] { return UsageRange::restyleMilliseconds(16); }, "16-50ms"},
        {[] { return UsageRange::restyleMilliseconds(249.9); }, "100-250ms"},
        {[] { return UsageRange::restyleMilliseconds(250); }, "over250ms"},
        {[] { return UsageRange::launchSeconds(0.4); }, "under1s"},
        {[] { return UsageRange::launchSeconds(5); }, "over5s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket(), QLatin1String(c.label));
}

TEST(UsageFeature, RawValuesAreTheCaseNamesAndReadBack)
{
    EXPECT_EQ(rawValue(UsageFeature::documentNew), QLatin1String("documentNew"));
    EXPECT_EQ(rawValue(UsageFeature::settingsOpened), QLatin1String("settingsOpened"));
    // The fixed position and the total guard the order and number of the features, so adding one
    // means updating the count here.
    EXPECT_EQ(rawValue(allUsageFeatures()[13]), QLatin1String("textFormatPanel"));
    EXPECT_EQ(allUsageFeatures().size(), 52u);
    for (const UsageFeature feature : allUsageFeatures())
        EXPECT_EQ(usageFeature(rawValue(feature)), feature);
    EXPECT_EQ(usageFeature(QStringLiteral("quote")), UsageFeature::quote);
    // Reading back is case-sensitive, and text that names no feature, a null string included,
    // gives no value rather than a fallback.
    EXPECT_FALSE(usageFeature(QStringLiteral("Bold")).has_value());
    EXPECT_FALSE(usageFeature(QString()).has_value());
}

} // namespace
} // namespace bw
