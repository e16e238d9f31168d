/*
 * Maps features to their text names and back through one table, built from the feature list on
 * first use; the other lookups here derive from that table, so only the list needs editing.
 */
#include "analytics/UsageFeature.h"

#include <QHash>

namespace bw {

namespace {

#define BW_USAGE_FEATURE_ENTRY(name) {UsageFeature::name, QStringLiteral(#name)},
struct Entry {
    UsageFeature feature;
    QString raw;
};
const std::array<Entry, usageFeatureCount>& entries()
{
    static const std::array<Entry, usageFeatureCount> table{{BW_USAGE_FEATURES(BW_USAGE_FEATURE_ENTRY)}};
    return table;
}
#undef BW_USAGE_FEATURE_ENTRY

} // namespace

const std::array<UsageFeature, usageFeatureCount>& allUsageFeatures()
{
    static const auto features = [] {
        std::array<UsageFeature, usageFeatureCount> all{};
        for (std::size_t i = 0; i < usageFeatureCount; ++i)
            all[i] = entries()[i].feature;
        return all;
    }();
    return features;
}

QString rawValue(UsageFeature feature)
{
    // Works as an index because table and enum expand from the same list in the same order;
    // nothing checks the range.
    return entries()[static_cast<std::size_t>(feature)].raw;
}

std::optional<UsageFeature> usageFeature(const QString& raw)
{
    static const auto byName = [] {
        QHash<QString, UsageFeature> map;
        for (const Entry& entry : entries())
            map.insert(entry.raw, entry.feature);
        return map;
    }();
    const auto found = byName.constFind(raw);
    if (found == byName.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace bw
